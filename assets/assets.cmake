# The pictures of the windows, embedded as Qt resources under ":/assets/".
set(MARQUEE_ASSET_FILES
)
