/*
 * Reads and writes access levels. A level is a set of TbNiv rows, one per module, keyed by level
 * and module. ace_niv holds four S/N flags in the order inclusion, alteration, deletion, search.
 * Reads open the table directly. Each write goes through gravaSobTrava, which takes the "TbNiv"
 * semaphore, opens a write unit and commits only on Gravado, so a level left half written is not
 * committed. The module list comes from TBMOD rows whose QV_mod is true. Small helpers serve the
 * rights grid: messages, movement on Enter and the keys a right cell accepts.
 */
#include "admin/Niveis.h"

#include "core/Semaforo.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/db/WriteUnit.h"

#include <functional>

namespace {

const QString SemDireitos = QStringLiteral("NNNN");

// Surrounding spaces are ignored; only an uppercase "S" counts as marked.
bool marcado(const QString& celula) {
    return celula.trimmed() == QLatin1String("S");
}

void abreNiveis(db::Table& t, const QString& pasta) {
    t.setDatabaseName(pasta);
    t.setTableName(QStringLiteral("TbNiv"));
    t.open();
    // This index lets findKey({nivel, modulo}) and setRange({nivel}) work on level then module.
    t.setIndexFieldNames(QStringLiteral("cod_niv;mod_niv"));
}

// Runs `escreve` in one write unit of the system folder under the semaphore
// "TbNiv", which is given back on every way out.
GravacaoNivel gravaSobTrava(const QString& pasta, const std::function<ResultadoNivel(db::Table&)>& escreve) {
    GravacaoNivel r;
    // When the semaphore is refused, nothing is opened and nothing is released.
    if (!TravaTabelas({QStringLiteral("TbNiv")})) {
        r.resultado = ResultadoNivel::TravaRecusada;
        return r;
    }
    try {
        db::WriteUnit unidade(pasta);
        db::Table t;
        abreNiveis(t, pasta);
        r.resultado = escreve(t);
        // `escreve` can return while a row is still being edited (RegistroPreso), so the edit is
        // cancelled before the unit ends.
        if (t.state() != db::State::Browse)
            t.cancel();
        if (r.resultado == ResultadoNivel::Gravado)
            unidade.commit();
    } catch (const std::exception& e) {
        r.resultado = ResultadoNivel::Falhou;
        r.erro = QString::fromUtf8(e.what());
        // The database error's own message replaces the generic what() text.
        if (const auto* erro = dynamic_cast<const db::Error*>(&e))
            r.erro = erro->message();
    }
    // Released after both the normal path and the exception path.
    DestravaTabelas({QStringLiteral("TbNiv")});
    return r;
}

bool nivelNaTabela(db::Table& t, int nivel) {
    t.setRange({nivel}, {nivel});
    t.first();
    const bool existe = !t.eof();
    // The range is removed so that later findKey calls see the whole table.
    t.cancelRange();
    return existe;
}

qint64 proximoNumero(const QString& pasta) {
    db::Query q;
    q.setName(QStringLiteral("QNumNiv"));
    q.setDatabaseName(pasta);
    q.setSql(QStringLiteral("SELECT MAX(num_niv) N FROM TbNiv"));
    q.open();
    return q.field(0).asInteger() + 1;
}

void acrescenta(db::Table& t, qint64 numero, int nivel, const DireitosModulo& linha) {
    t.append();
    t.field(QStringLiteral("num_niv")).setInteger(numero);
    t.field(QStringLiteral("cod_niv")).setInteger(nivel);
    t.field(QStringLiteral("mod_niv")).setString(linha.modulo);
    t.field(QStringLiteral("ace_niv")).setString(linha.direitos);
    t.post();
}

} // namespace

// Example: inclusion "S" with the rest blank gives "SNNS", because any of the first three rights
// turns search on. All blank gives "NNNN".
QString DireitosDaLinha(const QString& inclusao, const QString& alteracao, const QString& exclusao,
                        const QString& pesquisa) {
    QString r;
    bool algum = false;
    for (const QString* c : {&inclusao, &alteracao, &exclusao}) {
        r += marcado(*c) ? QLatin1Char('S') : QLatin1Char('N');
        algum = algum || marcado(*c);
    }
    r += (algum || marcado(pesquisa)) ? QLatin1Char('S') : QLatin1Char('N');
    return r;
}

int NivelDigitado(const QString& texto) {
    const QString t = texto.trimmed();
    // More than six characters or any non-digit gives 0, so the result stays within 0 to 999999.
    // For example, " 42 " gives 42.
    if (t.isEmpty() || t.size() > 6)
        return 0;
    for (const QChar c : t)
        if (!c.isDigit())
            return 0;
    return t.toInt();
}

QList<DireitosModulo> ModeloNivel(const QString& pasta) {
    db::Query q;
    q.setName(QStringLiteral("QModelo"));
    q.setDatabaseName(pasta);
    q.addLine(QStringLiteral("SELECT COD_MOD, DES_MOD FROM TBMOD"));
    q.addLine(QStringLiteral("WHERE QV_mod = :QV"));
    q.addLine(QStringLiteral("ORDER BY DES_MOD"));
    q.setParam(QStringLiteral("QV"), true);
    q.open();
    QList<DireitosModulo> linhas;
    for (; !q.eof(); q.next())
        linhas.append({q.field(0).asString(), q.field(1).asString(), QStringLiteral("SSSS")});
    return linhas;
}

QList<DireitosModulo> CarregaNivel(const QString& pasta, int nivel) {
    QList<DireitosModulo> linhas = ModeloNivel(pasta);
    db::Table t;
    abreNiveis(t, pasta);
    for (DireitosModulo& l : linhas) {
        // A module with no row reads as no rights. A short or odd ace_niv is read position by
        // position: "SN" gives "SNNN".
        if (!t.findKey({nivel, l.modulo})) {
            l.direitos = SemDireitos;
            continue;
        }
        const QString ace = t.field(QStringLiteral("ace_niv")).asString();
        l.direitos.clear();
        for (int i = 0; i < 4; ++i)
            l.direitos += (i < ace.size() && ace.at(i) == QLatin1Char('S')) ? QLatin1Char('S') : QLatin1Char('N');
    }
    return linhas;
}

bool NivelExiste(const QString& pasta, int nivel) {
    db::Table t;
    abreNiveis(t, pasta);
    return nivelNaTabela(t, nivel);
}

QString OperadorDoNivel(const QString& pasta, int nivel) {
    db::Query q;
    q.setName(QStringLiteral("QNivOpr"));
    q.setDatabaseName(pasta);
    q.setSql(QStringLiteral("SELECT nom_opr FROM TbOpr WHERE niv_opr = :N ORDER BY cod_opr"));
    q.setParam(QStringLiteral("N"), nivel);
    q.open();
    // With several operators on the level, the name with the lowest cod_opr is returned.
    return q.eof() ? QString() : q.field(0).asString();
}

GravacaoNivel IncluiNivel(const QString& pasta, int nivel, const QList<DireitosModulo>& linhas) {
    // The range matches the six digits that NivelDigitado accepts.
    if (nivel <= 0 || nivel > 999999)
        return {ResultadoNivel::NivelInvalido, {}, {}};
    if (NivelExiste(pasta, nivel))
        return {ResultadoNivel::JaCadastrado, {}, {}};
    return gravaSobTrava(pasta, [&](db::Table& t) {
        // Checked again under the unit: another station may have written it meanwhile.
        if (nivelNaTabela(t, nivel))
            return ResultadoNivel::JaCadastrado;
        // The numbers are taken inside the unit, one after another from MAX + 1.
        qint64 numero = proximoNumero(pasta);
        for (const DireitosModulo& l : linhas)
            acrescenta(t, numero++, nivel, l);
        return ResultadoNivel::Gravado;
    });
}

GravacaoNivel AlteraNivel(const QString& pasta, int nivel, const QList<DireitosModulo>& linhas) {
    if (nivel <= 0 || nivel > 999999)
        return {ResultadoNivel::NivelInvalido, {}, {}};
    return gravaSobTrava(pasta, [&](db::Table& t) {
        if (!nivelNaTabela(t, nivel))
            return ResultadoNivel::NaoEncontrado;
        qint64 numero = proximoNumero(pasta);
        for (const DireitosModulo& l : linhas) {
            // An existing row is overwritten even with "NNNN". A missing row is added only when it
            // grants something.
            if (t.findKey({nivel, l.modulo})) {
                if (t.edit() != db::EditResult::Granted)
                    return ResultadoNivel::RegistroPreso;
                t.field(QStringLiteral("ace_niv")).setString(l.direitos);
                t.post();
            } else if (l.direitos != SemDireitos) {
                // A module added to the program after the level was made.
                acrescenta(t, numero++, nivel, l);
            }
        }
        return ResultadoNivel::Gravado;
    });
}

GravacaoNivel ExcluiNivel(const QString& pasta, int nivel) {
    const QString operador = OperadorDoNivel(pasta, nivel);
    if (!operador.isEmpty())
        return {ResultadoNivel::Vinculado, operador, {}};
    return gravaSobTrava(pasta, [&](db::Table& t) {
        t.setRange({nivel}, {nivel});
        t.first();
        if (t.eof())
            return ResultadoNivel::NaoEncontrado;
        // Rows are removed until the range is empty. A refused removal stops with RegistroPreso,
        // and the unit is not committed.
        while (!t.eof())
            if (t.remove() != db::EditResult::Granted)
                return ResultadoNivel::RegistroPreso;
        return ResultadoNivel::Gravado;
    });
}

std::optional<ResultadoNivel> RecusaNivelNovo(const QString& pastaSistema, int nivel) {
    // Only zero is refused here, unlike the range check in IncluiNivel.
    if (nivel == 0)
        return ResultadoNivel::NivelInvalido;
    if (NivelExiste(pastaSistema, nivel))
        return ResultadoNivel::JaCadastrado;
    return std::nullopt;
}

QString MensagemGravacaoNivel(ResultadoNivel r) {
    switch (r) {
    case ResultadoNivel::NivelInvalido: return QStringLiteral("Nível inválido!");
    case ResultadoNivel::JaCadastrado: return QStringLiteral("Nível já cadastrado!");
    case ResultadoNivel::NaoEncontrado: return QStringLiteral("Registro não encontrado!");
    case ResultadoNivel::RegistroPreso:
        return QStringLiteral("Não foi possível travar registro para alteração. Processo cancelado!");
    case ResultadoNivel::Gravado:
    // These results get no text from this function; Vinculado has its own message in
    // MensagemNivelVinculado.
    case ResultadoNivel::TravaRecusada:
    case ResultadoNivel::Vinculado:
    case ResultadoNivel::Falhou: return {};
    }
    return {};
}

QString MensagemNivelVinculado(const QString& operador) {
    return QStringLiteral("Este nível está vinculado ao operador ") + operador +
           QStringLiteral(".\r\nExclusão impossível!");
}

QString MensagemExclusaoNivel(const GravacaoNivel& r) {
    switch (r.resultado) {
    case ResultadoNivel::Vinculado: return MensagemNivelVinculado(r.operador);
    case ResultadoNivel::NaoEncontrado: return QStringLiteral("Registro não encontrado!");
    case ResultadoNivel::RegistroPreso:
    case ResultadoNivel::Falhou: return QStringLiteral("Não foi possível excluir um registro do nível desejado!");
    default: return {};
    }
}

CelulaSeguinte CelulaAposEnter(int linha, int coluna, int linhas) {
    // Before the last right column, Enter moves right, and never to a column before the first
    // right. At the last right column it moves to the first right of the next row. On the last
    // row, true is returned and the cell stays the same.
    if (coluna < ColunaUltimoDireito)
        return {false, linha, qMax(ColunaPrimeiroDireito, coluna + 1)};
    if (linha + 1 < linhas)
        return {false, linha + 1, ColunaPrimeiroDireito};
    return {true, linha, coluna};
}

std::optional<QString> TextoDaTeclaNoDireito(const QString& texto, bool backspace) {
    // A lowercase "s" or "n" is accepted as uppercase. Backspace gives empty text, which clears
    // the cell. Any other key gives nothing.
    const QString letra = texto.toUpper();
    if (letra == QLatin1String("S") || letra == QLatin1String("N"))
        return letra;
    if (backspace)
        return QString();
    return std::nullopt;
}
