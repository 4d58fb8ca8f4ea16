#include "companies/Atividades.h"

#include "core/Contexto.h"
#include "core/Rotinas.h"
#include "platform/os/Paths.h"
#include "platform/text/Encoding.h"

#include <QFile>

#include <algorithm>

namespace {
constexpr qint64 TamanhoMaximo = 16 * 1024 * 1024; // bytes read at most
constexpr int LinhasMaximas = 200000;
constexpr int TamanhoCodigo = 6;
constexpr int TamanhoDescricao = 1000;
} // namespace

QList<Atividade> LeListaAtividades(const QString& arquivo) {
    QList<Atividade> lista;
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return lista;
    const QString texto = encoding::fromWindows1252(f.read(TamanhoMaximo));
    const QStringList linhas = texto.split(QLatin1Char('\n'));
    for (QString linha : linhas) {
        if (lista.size() >= LinhasMaximas)
            break;
        if (linha.endsWith(QLatin1Char('\r')))
            linha.chop(1);
        if (linha.trimmed().isEmpty())
            continue;
        Atividade a;
        const int barra = linha.indexOf(QLatin1Char('|'));
        a.codigo = barra < 0 ? QString() : linha.left(barra).trimmed().left(TamanhoCodigo);
        const QString descricao = barra < 0 ? linha : linha.mid(barra + 1);
        a.descricao = RemoveAcentos(descricao.trimmed()).toUpper().left(TamanhoDescricao);
        lista.append(a);
    }
    std::stable_sort(lista.begin(), lista.end(),
                     [](const Atividade& x, const Atividade& y) { return x.codigo < y.codigo; });
    return lista;
}

QList<Atividade> ListaAtividadesDoSistema() {
    if (DiretorioRaiz.isEmpty())
        return {};
    return LeListaAtividades(paths::resolve(DiretorioRaiz + QStringLiteral("TBATIV.TXT")));
}

const Atividade* ProcuraAtividade(const QList<Atividade>& lista, const QString& codigo, bool prefixo) {
    const QString c = codigo.trimmed();
    if (c.isEmpty())
        return nullptr;
    for (const Atividade& a : lista)
        if (a.codigo == c)
            return &a;
    if (prefixo)
        for (const Atividade& a : lista)
            if (a.codigo.startsWith(c))
                return &a;
    return nullptr;
}
