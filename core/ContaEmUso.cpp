#include "core/ContaEmUso.h"

#include "core/CodigosConta.h"
#include "core/Contexto.h"
#include "core/TabEmpresa.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "platform/messages/Messages.h"

#include <functional>
#include <memory>

namespace {

bool existe(const QString& pasta, const QString& nome) {
    try {
        return db::Database::instance().exists(pasta, nome);
    } catch (const db::Error&) {
        return false; // a company folder never created holds nothing
    }
}

// Its own cursor on a table of a folder; null when the table is not there.
std::unique_ptr<db::Table> abre(const QString& pasta, const QString& nome) {
    if (!existe(pasta, nome))
        return nullptr;
    auto t = std::make_unique<db::Table>();
    t->setDatabaseName(pasta);
    t->setTableName(nome);
    t->open();
    return t;
}

// Walks, in the order of `campo`, the rows whose value begins with `texto`;
// true at the first row `aceita` takes (the cursor stays there).
bool percorre(db::Table& t, const QString& campo, const QString& texto, const std::function<bool()>& aceita) {
    if (texto.isEmpty())
        return false;
    t.setIndexFieldNames(campo);
    t.findNearest({texto});
    for (; !t.eof(); t.next()) {
        if (!t.field(campo).asString().startsWith(texto))
            break;
        if (aceita())
            return true;
    }
    return false;
}

// The working company's folder first, then every other company whose
// registries (and so the chart) live in the same central folder.
QStringList pastasQueCompartilhamPlano() {
    QStringList pastas{DiretorioEmpresa};
    const int central = CodigoCentral > 0 ? CodigoCentral : CodigoEmpresa;
    auto emp = abre(DiretorioRaiz + QStringLiteral("Tabelas"), QStringLiteral("TbEmp"));
    if (!emp)
        return pastas;
    emp->setIndexFieldNames(QStringLiteral("cod_emp"));
    for (emp->first(); !emp->eof(); emp->next()) {
        const int codigo = int(emp->field(QStringLiteral("cod_emp")).asInteger());
        const int cen = int(emp->field(QStringLiteral("cen_emp")).asInteger());
        if (codigo != CodigoEmpresa && (cen >= 1 ? cen : codigo) == central)
            pastas << PastaEmpresaModulo(codigo);
    }
    return pastas;
}

int planoEmUso() {
    return ConfiguracaoNoTbEmp().planoSecundario() ? 2 : 1;
}

// The chart an entry was made with: imports leave `pla_lct` empty or 0,
// which means the main chart.
int planoDoLancamento(db::Table& t) {
    const qint64 plano = t.field(QStringLiteral("pla_lct")).asInteger();
    return plano == 0 ? 1 : int(plano);
}

bool lancamentosEm(db::Table& t, const QString& coluna, const QString& codigo, int plano) {
    return percorre(t, coluna, codigo, [&] {
        if (!ContaNoPrefixo(codigo, t.field(coluna).asString()))
            return false;
        return plano == 0 || planoDoLancamento(t) == plano;
    });
}

bool vinculadaAoDemonstrativo(const QString& pasta, const QString& sigla, const QString& sufixo,
                              const QString& prefixo) {
    auto linhas = abre(pasta, QStringLiteral("Tb") + sigla + QStringLiteral("M") + sufixo);
    auto vinculos = abre(pasta, QStringLiteral("Tb") + sigla + QStringLiteral("D") + sufixo);
    if (!linhas || !vinculos)
        return false;
    const QString vin = QStringLiteral("VIN_") + sigla + QStringLiteral("D");
    const QString linha = QStringLiteral("COD_") + sigla + QStringLiteral("D");
    const QString codLinha = QStringLiteral("COD_") + sigla + QStringLiteral("M");
    const QString origem = QStringLiteral("ORG_") + sigla + QStringLiteral("M");
    // Every link under the prefix counts, whichever comes first.
    return percorre(*vinculos, vin, prefixo, [&] {
        if (!ContaNoPrefixo(prefixo, vinculos->field(vin).asString()))
            return false;
        if (!linhas->locate(codLinha, {vinculos->field(linha).asString()}))
            return false;
        return linhas->field(origem).asString() != QLatin1String("2");
    });
}

struct Vinculo {
    const char* tabela;
    const char* codigo;
    QStringList colunas;
    const char* texto;
};

} // namespace

QString PrefixoDaConta(const QString& codigo) {
    return CodigoNoNivel(codigo.trimmed(), QuantidadeNiveis(codigo.trimmed()), false);
}

bool ContaNoPrefixo(const QString& prefixo, const QString& codigo) {
    if (prefixo.trimmed().isEmpty() || codigo.trimmed().isEmpty())
        return false;
    const Niveis p = SeparaNiveis(prefixo.trimmed());
    const Niveis c = SeparaNiveis(codigo.trimmed());
    if (c.quantidade < p.quantidade)
        return false;
    for (int i = 0; i < p.quantidade; ++i)
        if (p.nivel[i] != c.nivel[i])
            return false;
    return true;
}

bool ExistemLancamentos(const QString& codigo, const QString& prefixoColuna) {
    const QString texto = codigo.trimmed();
    const QString coluna = prefixoColuna + QStringLiteral("_lct");
    const int plano = planoEmUso();
    for (const QString& pasta : pastasQueCompartilhamPlano()) {
        if (auto lct = abre(pasta, QStringLiteral("TbLct")); lct && lancamentosEm(*lct, coluna, texto, plano))
            return true;
        auto ctl = abre(pasta, QStringLiteral("TbCtl"));
        if (!ctl)
            continue;
        for (ctl->first(); !ctl->eof(); ctl->next()) {
            const QString lote = ctl->field(QStringLiteral("NUM_LOT")).asString();
            // A batch's own table carries no chart number: any entry counts.
            if (auto lcl = abre(pasta, NomeTabelaLote(lote)); lcl && lancamentosEm(*lcl, coluna, texto, 0))
                return true;
        }
    }
    return false;
}

bool ContaEmUso(const QString& codigo) {
    const QString conta = codigo.trimmed();
    const QString prefixo = PrefixoDaConta(conta);
    const QString sufixo = planoEmUso() == 2 ? QStringLiteral("2") : QString();
    const QStringList pastas = pastasQueCompartilhamPlano();

    for (const char* sigla : {"DRE", "DELPA", "DOAR", "DMPL", "DVCC"})
        for (const QString& pasta : pastas)
            if (vinculadaAoDemonstrativo(pasta, QString::fromLatin1(sigla), sufixo, prefixo)) {
                msg::warning(QStringLiteral("Conta está vinculada ao %1. Exclusão impossível!")
                                 .arg(QLatin1String(sigla)));
                return true;
            }

    const bool sintetica = ContaSintetica(conta);
    if (sintetica) {
        if (ExistemLancamentos(prefixo, QStringLiteral("cfd")) ||
            ExistemLancamentos(prefixo, QStringLiteral("cfc"))) {
            msg::warning(QStringLiteral(
                "Existem lançamentos para as contas analíticas deste conta. Exclusão impossível!"));
            return true;
        }
    } else if (ExistemLancamentos(conta, QStringLiteral("cfd")) ||
               ExistemLancamentos(conta, QStringLiteral("cfc"))) {
        msg::warning(QStringLiteral("Existem lançamentos para esta conta. Exclusão impossível!"));
        return true;
    }

    const QList<Vinculo> vinculos = {
        {"TbCLI",
         "cod_cli",
         {"ccp_cli", "ccn_cli", "ccm_cli", "ccj_cli"},
         "Conta está vinculada ao cliente "},
        {"TbFOR",
         "cod_for",
         {"ccp_for", "ccn_for", "ccm_for", "ccj_for"},
         "Conta está vinculada ao fornecedor "},
        {"TbBan", "cod_ban", {"ccp_ban", "ccn_ban", "ccm_ban", "ccj_ban"}, "Conta está vinculada ao banco "},
        {"TbReD",
         "cod_red",
         {"ccp_red", "ccn_red", "ccm_red", "ccj_red"},
         "Conta está vinculada a receita/despesa "},
        {"TbCen", "cod_cen", {"con_cen"}, "Conta está vinculada ao centro de custos "},
    };
    bool emUso = false;
    for (const Vinculo& v : vinculos) {
        auto t = abre(DiretorioCentral, QString::fromLatin1(v.tabela));
        if (!t)
            continue;
        for (const QString& coluna : v.colunas) {
            const bool achou = percorre(*t, coluna, sintetica ? prefixo : conta, [&] {
                const QString valor = t->field(coluna).asString();
                return sintetica ? ContaNoPrefixo(prefixo, valor) : valor.trimmed() == conta;
            });
            if (achou) {
                msg::warning(QString::fromUtf8(v.texto) + t->field(QString::fromLatin1(v.codigo)).asString() +
                             QStringLiteral(". \r\nExclusão impossível!"));
                emUso = true;
                break;
            }
        }
    }
    return emUso;
}

bool ContaGerencialEmUso(const QString& codigo) {
    const QString conta = codigo.trimmed();
    if (ContaSintetica(conta)) {
        const QString prefixo = PrefixoDaConta(conta);
        if (ExistemLancamentos(prefixo, QStringLiteral("cgd")) ||
            ExistemLancamentos(prefixo, QStringLiteral("cgc"))) {
            msg::warning(QStringLiteral(
                "Existem lançamentos para as contas analíticas deste conta. Exclusão impossível!"));
            return true;
        }
    } else if (ExistemLancamentos(conta, QStringLiteral("cgd")) ||
               ExistemLancamentos(conta, QStringLiteral("cgc"))) {
        msg::warning(QStringLiteral("Existem lançamentos para esta conta. Exclusão impossível!"));
        return true;
    }
    return false;
}
