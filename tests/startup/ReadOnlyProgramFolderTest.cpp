// A first run in a program folder the user may not write to: the settings
// file cannot be kept there, so the user hears so before choosing folders.
#include "dialogs/DialogTestSupport.h"

#include "dialogs/FormSetup.h"
#include "startup/Main.h"
#include "support/OrdinaryUser.h"
#include "support/TempFolder.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Closes every setup dialog that opens while it lives, and counts them.
class SetupDialogCatcher
{
public:
    SetupDialogCatcher()
    {
        timer_.callOnTimeout([this] {
            if (auto* setup = qobject_cast<FormSetup*>(QApplication::activeModalWidget())) {
                ++opened;
                setup->done(QDialog::Rejected);
            }
        });
        timer_.start(5);
    }

    int opened = 0;

private:
    QTimer timer_;
};

TEST(ReadOnlyProgramFolderTest, FirstRunSaysWhatToDoBeforeAskingForTheFolders)
{
    MARQUEE_RUN_AS_ORDINARY_USER();
    TempFolder tmp;
    const QString app = tmp.makeFolder("app");
    const QFile::Permissions readOnly = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                                        | QFile::ReadOther | QFile::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(app, readOnly));

    CurrentFolderGuard folderGuard;
    MessageRecorder messages;
    SetupDialogCatcher dialogs;
    Modulo1::State state;
    EXPECT_FALSE(PrepareStart(state, app));

    EXPECT_EQ(dialogs.opened, 0);
    ASSERT_EQ(messages.shown.size(), 1u);
    const Modulo2::ShownMessage& message = messages.shown[0];
    EXPECT_EQ(message.title, QStringLiteral("!!WARNING!!"));
    EXPECT_EQ(message.icon, Modulo2::MessageIcon::Error);
    // Names the file, the folder and a way out.
    for (const QString& part : {QStringLiteral("RAGE.INI"), app, QStringLiteral("may not write"),
                                QStringLiteral("folder of your own"), QStringLiteral("~/.local")})
        EXPECT_TRUE(message.text.contains(part)) << part.toStdString() << " in: " << message.text.toStdString();
    EXPECT_EQ(QDir(app).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());

    QFile::setPermissions(app, readOnly | QFile::WriteOwner);
}

TEST(ReadOnlyProgramFolderTest, AWritableFolderStillAsksForTheFolders)
{
    MARQUEE_RUN_AS_ORDINARY_USER();
    TempFolder tmp;
    CurrentFolderGuard folderGuard;
    MessageRecorder messages;
    SetupDialogCatcher dialogs; // cancels the dialog: the start goes on with root folders
    Modulo1::State state;
    const QString app = tmp.makeFolder("app");
    EXPECT_TRUE(PrepareStart(state, app));
    EXPECT_EQ(dialogs.opened, 1);
    EXPECT_TRUE(messages.shown.empty());
    // The check leaves nothing behind in the program folder.
    EXPECT_EQ(QDir(app).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

} // namespace
