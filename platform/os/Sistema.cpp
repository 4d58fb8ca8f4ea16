/*
 * Restarts or powers off the machine by running systemctl with a 30-second limit, through an
 * adapter that tests swap with instala; atual falls back to the static real instance.
 */
#include "platform/os/Sistema.h"

#include "platform/os/Processo.h"

namespace sistema {

namespace {

const QString Systemctl = QStringLiteral("/usr/bin/systemctl");

bool pede(const QString& acao) {
    return processo::executa(Systemctl, {acao}, std::chrono::seconds(30)).sucesso();
}

Sistema real;
Sistema* instalado = nullptr;

} // namespace

bool Sistema::reinicia() {
    return pede(QStringLiteral("reboot"));
}
bool Sistema::desliga() {
    return pede(QStringLiteral("poweroff"));
}

Sistema& atual() {
    return instalado ? *instalado : real;
}

Sistema* instala(Sistema* s) {
    Sistema* anterior = instalado;
    instalado = s;
    return anterior;
}

} // namespace sistema
