#pragma once

#include "platform/Launcher.h"

// Opens through Qt's desktop services (xdg-open or the desktop portal).
class DesktopLauncher : public Launcher
{
public:
    bool open(const QUrl &url) override;
};
