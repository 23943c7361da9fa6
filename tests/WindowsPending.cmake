# Test cases that the Windows build under Wine leaves out, each group with
# why. Most test what is POSIX by nature (the Windows counterparts are in
# WindowsStartTest and WindowsPlatformTest); the others expect this system's
# separators or names and have yet to learn the Windows ones. A case that is
# made to pass on Windows leaves this list.
set(MARQUEE_WINDOWS_PENDING
  # Symbolic links: on Windows they need a privilege; the folder handles hold
  # no link off there (FolderHandle's Windows branch checks links instead).
  DeleteExtractedFiles.LinksPutInPlaceOfExtractedFilesAreNeitherFollowedNorDeleted
  LaunchTraps.AStagingFolderThatIsALinkReceivesNothing
  LaunchTraps.AStagingFolderSwappedForALinkDuringTheGameIsCleanedWhereItWasStaged
  StagingFolderHandle.ACleanUpAfterTheFolderWasSwappedForALinkStaysInTheFolderItStaged
  # Names of another letter case side by side: one name on Windows, where
  # the built name ("PUZZLE.zip") is the name of the file.
  UnZip.OfSeveralFoldersOfOtherLetterCaseTheExactOneElseTheFirstIsUsed
  Screenshot.TheFirstOrdinaryCandidateInBmpGifJpgPngJpegOrderWins
  StandInReportTest.FindsTheStagingFolderWithoutRegardToCase
  Extraction.EntriesLeftOutOfAGameThatStartsAreCountedAndNamed
  Extraction.ArchivesThatCannotBeStagedStopTheStartWithABox
  # File names with quotes, backslashes or control characters, which Windows
  # cannot hold.
  GameLauncher.AGameNameWithBlanksQuotesOrBackslashesReachesTheEmulatorAsOneArgument
  LaunchLog.ANameWithControlCharactersStaysOnItsOwnLines
  # Permission bits (a folder or program made unwritable or unexecutable by
  # chmod), which Windows does not have.
  LaunchTraps.AProgramFolderThatCannotHoldTheRecordIsExplainedInPlainWords
  ReadOnlyProgramFolderTest.FirstRunSaysWhatToDoBeforeAskingForTheFolders
  GameLauncher.EachFailingStepSaysWhatFailedAndLeavesNothing
  ScreenshotRenameTest.RefusedRenamePutsTheOldShotsBack
  # A shell script in the place of the emulator.
  GameLauncher.AFolderThatTookAnExtractedFilesPlaceIsNamedAtTheNextStart
  # A terminal and an X display as the program's surroundings.
  ProgramArgumentsTest.TerminalAnswersComeWithoutTheWindowSystem
  ProgramArgumentsTest.WithoutAReachableDisplayOneLineAndExitCodeOne
  # The expected paths are written with "/" and "/" roots.
  GameLauncher.ArchiveModeStagesRunsWaitsAndCleansUp
  LaunchLog.OneLineForEachStartAndEndWithWhatTheCleanUpDid
  StagingRecordPaths.RelativeFoldersAreRecordedAbsolute
  UnZip.ExtractsFilesAndFoldersListsAndRecordsThem
  UnZip.HostileEntriesAreRefusedAndNothingLandsOutside
  FormDirTest.AcceptingADriveRootKeepsItsSingleSeparator
  FormDirTest.ChoosingADriveWithoutMediumReturnsToTheDefaultDrive
  FormDirTest.EmptyStartingFolderLeavesTheDriveAndFallsBackToItsRoot
  FormDirTest.StartingFolderFallbacks
  FormSetupTest.AcceptTakesTheShownFoldersAndCancelKeepsTheOldOnes
  FormSetupTest.CancelLeavesASettingsFileWrittenOnWindowsByteForByte
  FormSetupTest.DisabledCancelLastsOneShowingAndEscapeCannotCloseIt
  FormSetupTest.EachBrowseButtonOpensTheNarrowBrowserOnItsFolderWithItsPattern
  StartupFlowTest.FolderCheckNamesTheFirstWrongFolderUntilAllPass
  StartupFlowTest.FolderCheckPassingAtOnceShowsNothingWritesNothingAndEndsInTheScreenshots
  StartupFlowTest.StartAddsOneSeparatorInMemoryAndRejectsTwo
  StartupFlowTest.StartWithoutSettingsFileThatIsAcceptedReadsTheNewFile
  StartupFlowTest.StartWithoutSettingsFileThatIsCancelledGoesOnWithRootFolders
  SaveOptions.AGameWhoseNameIsPathOnceTrimmedNeverReplacesTheFolderSection
  FormSetupTest.AnUnsetFolderIsBrowsedFromHomeThenFromWhatWasPicked
  ZipReader.TheBoxOfADamagedArchiveSaysWhatItMeansAndTheLogKeepsTheDetail
  # Under Wine the captions' font is a stand-in with other widths, and the
  # offscreen platform's first read of the font database finds no font.
  OptionsFrame.CaptionsReadInFullWithTheirColours
  FontPreload.TheDatabaseIsReadOnItsOwnThreadAndTheWindowReadsItNoMore
  # A same-size edit that restores the modification time: Windows keeps no
  # change time that the settings cache reads.
  IniFile.OutsideEditsAreSeenAtTheNextRead
)
list(JOIN MARQUEE_WINDOWS_PENDING ":" MARQUEE_WINDOWS_PENDING_FILTER)
set(MARQUEE_WINDOWS_PENDING_FILTER "-${MARQUEE_WINDOWS_PENDING_FILTER}")
