/*
 * Parses the activity list file into code and description pairs, finds an activity by code, and
 * exposes a list as an in-memory dataset. LeListaAtividades reads the file, normalizes each line
 * and sorts the result by code, so ProcuraAtividade's prefix pass meets matches in code order when
 * given such a list. TabelaAtividades sorts its own copy again and keeps a current-row index, and
 * vaiPara copies that row into the two field values.
 */
#include "companies/Atividades.h"

#include "core/Contexto.h"
#include "core/Rotinas.h"
#include "platform/os/Paths.h"
#include "platform/text/Encoding.h"

#include <QFile>

#include <algorithm>

namespace {
// Only this many bytes are read, so a longer file loses its tail, possibly in the middle of a
// line.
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
        // Blank lines are skipped before they are appended, so they never count toward the line
        // cap.
        if (lista.size() >= LinhasMaximas)
            break;
        // A CRLF file splits on '\n' and leaves a '\r' at each line end; it is removed here so it
        // cannot reach the description.
        if (linha.endsWith(QLatin1Char('\r')))
            linha.chop(1);
        if (linha.trimmed().isEmpty())
            continue;
        Atividade a;
        const int barra = linha.indexOf(QLatin1Char('|'));
        // Example: the line " 12345678 |  Café " gives the code "123456" (trimmed, then cut to 6)
        // and the description "CAFE" after RemoveAcentos and toUpper; a line without "|" gives an
        // empty code.
        a.codigo = barra < 0 ? QString() : linha.left(barra).trimmed().left(TamanhoCodigo);
        const QString descricao = barra < 0 ? linha : linha.mid(barra + 1);
        a.descricao = RemoveAcentos(descricao.trimmed()).toUpper().left(TamanhoDescricao);
        lista.append(a);
    }
    // A stable sort keeps file order among equal codes, so for duplicated codes the first one in
    // the file is found first; rows with an empty code sort to the front.
    std::stable_sort(lista.begin(), lista.end(),
                     [](const Atividade& x, const Atividade& y) { return x.codigo < y.codigo; });
    return lista;
}

QList<Atividade> ListaAtividadesDoSistema() {
    // With no data folder the result is an empty list, and no relative "TBATIV.TXT" is read.
    if (DiretorioRaiz.isEmpty())
        return {};
    return LeListaAtividades(paths::resolve(DiretorioRaiz + QStringLiteral("TBATIV.TXT")));
}

const Atividade* ProcuraAtividade(const QList<Atividade>& lista, const QString& codigo, bool prefixo) {
    const QString c = codigo.trimmed();
    if (c.isEmpty())
        return nullptr;
    // The exact pass covers the whole list before any prefix pass, so an exact code always wins.
    // Example: searching "1" with prefixo, when the codes are "10" and "12", returns "10". The
    // pointer points into `lista` and is valid only while that list is unchanged.
    for (const Atividade& a : lista)
        if (a.codigo == c)
            return &a;
    if (prefixo)
        for (const Atividade& a : lista)
            if (a.codigo.startsWith(c))
                return &a;
    return nullptr;
}

TabelaAtividades::TabelaAtividades(const QList<Atividade>& lista) : linhas_(lista) {
    std::stable_sort(linhas_.begin(), linhas_.end(),
                     [](const Atividade& a, const Atividade& b) { return a.codigo < b.codigo; });
    for (const char* nome : {"CODIGO", "DESCRICAO"}) {
        db::FieldInfo f;
        f.name = QString::fromLatin1(nome);
        // The sizes match TamanhoCodigo and TamanhoDescricao, the cuts LeListaAtividades applies.
        f.size = f.name == QLatin1String("CODIGO") ? 6 : 1000;
        m_fields.append(f);
    }
    // Both vectors are sized to the two fields, so vaiPara can write indices 0 and 1.
    m_values.resize(m_fields.size());
    m_modified.resize(m_fields.size());
    m_state = db::State::Browse;
    // These flags stay true when the list is empty, because vaiPara(0) then fails and changes
    // nothing.
    m_eof = m_bof = true;
    vaiPara(0);
}

bool TabelaAtividades::localiza(const QString& campo, const QString& texto) {
    const int i = fieldIndex(campo);
    // An unknown field gives a negative index and no iteration. Index 0 searches codes and any
    // other index searches descriptions, as a case-insensitive prefix; the first match in code
    // order becomes current.
    for (int l = 0; i >= 0 && l < linhas_.size(); ++l)
        if ((i == 0 ? linhas_[l].codigo : linhas_[l].descricao).startsWith(texto, Qt::CaseInsensitive))
            return vaiPara(l);
    return false;
}

bool TabelaAtividades::vaiPara(int linha) {
    // An index out of range returns false and leaves atual_, the values and the eof/bof flags as
    // they were.
    if (linha < 0 || linha >= linhas_.size())
        return false;
    atual_ = linha;
    m_values[0] = linhas_[linha].codigo;
    m_values[1] = linhas_[linha].descricao;
    m_eof = m_bof = false;
    return true;
}
