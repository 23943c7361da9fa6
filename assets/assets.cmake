# The pictures of the windows, embedded as Qt resources under ":/assets/".
# Sources of pictures that are rendered rather than embedded as drawings lie in
# assets/src/ (tools/render-assets.sh renders them).
set(MARQUEE_ASSET_FILES
  ${PROJECT_SOURCE_DIR}/assets/play.svg
  ${PROJECT_SOURCE_DIR}/assets/folders.svg
  ${PROJECT_SOURCE_DIR}/assets/image.svg
  ${PROJECT_SOURCE_DIR}/assets/exit.svg
  ${PROJECT_SOURCE_DIR}/assets/mode_zip.svg
  ${PROJECT_SOURCE_DIR}/assets/mode_dir.svg
  ${PROJECT_SOURCE_DIR}/assets/save_all.svg
  ${PROJECT_SOURCE_DIR}/assets/save_one.svg
  ${PROJECT_SOURCE_DIR}/assets/browse.svg
  ${PROJECT_SOURCE_DIR}/assets/accept.svg
  ${PROJECT_SOURCE_DIR}/assets/cancel.svg
  ${PROJECT_SOURCE_DIR}/assets/icon.svg
  ${PROJECT_SOURCE_DIR}/assets/logo.svg
  ${PROJECT_SOURCE_DIR}/assets/default_screenshot.jpg
)
