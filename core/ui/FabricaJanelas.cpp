/*
 * Keeps a class-name-to-factory map as a function-local static, built on first use. CriaJanela
 * looks up a factory, calls it, and stamps the class name on the new window as a property that
 * ClasseDaJanela reads back.
 */
#include "core/ui/FabricaJanelas.h"

#include <QMap>
#include <QVariant>
#include <QWidget>

namespace {

QMap<QString, FabricaJanela>& fabricas() {
    static QMap<QString, FabricaJanela> f;
    return f;
}

const char* const PropriedadeClasse = "ClasseJanela";

} // namespace

void RegistraJanela(const QString& classe, FabricaJanela fabrica) {
    fabricas().insert(classe, std::move(fabrica));
}

void RemoveJanela(const QString& classe) {
    fabricas().remove(classe);
}

bool JanelaRegistrada(const QString& classe) {
    // A class registered with an empty std::function counts as unregistered, here and in
    // JanelasRegistradas.
    return fabricas().contains(classe) && fabricas().value(classe);
}

QStringList JanelasRegistradas() {
    QStringList lista;
    for (auto it = fabricas().cbegin(); it != fabricas().cend(); ++it)
        if (it.value())
            lista << it.key();
    return lista;
}

QWidget* CriaJanela(const QString& classe) {
    if (!JanelaRegistrada(classe))
        return nullptr;
    QWidget* janela = fabricas().value(classe)();
    // A factory that returns null gets no property, and the null is passed on.
    if (janela)
        janela->setProperty(PropriedadeClasse, classe);
    return janela;
}

QString ClasseDaJanela(const QWidget* janela) {
    if (!janela)
        return {};
    const QVariant v = janela->property(PropriedadeClasse);
    // Windows not made by CriaJanela fall back to their Qt meta-object class name.
    return v.isValid() ? v.toString() : QString::fromLatin1(janela->metaObject()->className());
}
