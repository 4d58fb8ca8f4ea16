#pragma once

#include <QString>

// The computer itself: restart and shut down through systemd. Tests install
// a fake so that nothing reaches the real machine.
namespace sistema {

class Sistema {
public:
    virtual ~Sistema() = default;
    // Asks the system to restart ("systemctl reboot"); false when it refused.
    virtual bool reinicia();
    // Asks the system to power off ("systemctl poweroff"); false when it refused.
    virtual bool desliga();
};

// The installed adapter (the real one unless a test installed another).
Sistema& atual();
// Installs `s` (not owned; nullptr restores the real one). Returns the previous one.
Sistema* instala(Sistema* s);

} // namespace sistema
