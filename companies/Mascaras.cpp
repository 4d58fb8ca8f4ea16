/*
 * Lays typed digits into a group mask, finds where the caret goes next, and checks a mask's first
 * group; CodigoMascara carries the digits between the code field and the mask dialogs.
 */
#include "companies/Mascaras.h"

#include "core/CodigosConta.h"

#include <QList>

QString CodigoMascara;

bool AplicaMascara(const QString& mascara, const QString& prefixo, MascaraAplicada& saida) {
    if (!ValidaMascara(mascara))
        return false;
    QString codigo;
    int i = 0;
    for (const QChar c : mascara) {
        if (c == u'9')
            codigo += i < prefixo.size() ? prefixo[i++] : QChar(u'0');
        else
            codigo += c;
    }
    // Where each level starts.
    QList<int> inicios{0};
    for (int p = 0; p < codigo.size(); ++p)
        if (codigo[p] == u'.' || codigo[p] == u'-')
            inicios.append(p + 1);
    const int typed = QuantidadeNiveis(codigo);
    // Example: mask "9.99.999" and digits "12" give "1.20.000" with level starts 0, 2 and 5; if
    // QuantidadeNiveis counts 2, the caret goes to 5, and a count past the last level is held at
    // that level's start.
    const int proximo = qMin(typed, int(inicios.size()) - 1); // 0-based index of the next level
    saida.codigo = codigo;
    saida.mascaraEdicao = QStringLiteral("!") + mascara + QStringLiteral(";1;0");
    saida.inicioSelecao = inicios[proximo];
    return true;
}

bool PrimeiroGrupoValido(const QString& mascara) {
    const Niveis n = SeparaNiveis(mascara);
    return n.quantidade > 0 && NivelAcimaDeZero(n.nivel[0]);
}
