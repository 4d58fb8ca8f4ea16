#include "core/ContaEmUso.h"

#include "core/CodigosConta.h"
#include "core/ConfigEmpresa.h"
#include "core/Contexto.h"
#include "core/TabEmpresa.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "platform/messages/Messages.h"

#include <QHash>
#include <QSet>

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

QStringList pastasQueCompartilhamPlano() {
    QStringList pastas;
    for (const EmpresaDaCentral& e : EmpresasDaCentral())
        pastas << e.pasta;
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

// Where an account of a chart may be named besides the entries and the
// statements: every column the dictionary declares as holding a structural
// code of that chart, one row per table, its columns in the order searched.
enum class Onde {
    Central,  // a registry of the central folder
    Empresas, // a table of each company whose registries live there
    Fiscal,   // the fiscal chart of the same set (its managerial links)
    Filiais,  // the charts of the branches whose head office keeps this chart
};

struct Referencia {
    Onde onde;
    const char* tabela;
    const char* chave; // the column that names the row in the message
    QStringList colunas;
    const char* texto; // the message, before the row's name
    const char* plano = nullptr; // closings: the chart letter of the rows that count
};

const QList<Referencia>& ReferenciasDoPlano() {
    static const QList<Referencia> r = {
        {Onde::Central, "TbCLI", "cod_cli",
         {"ccp_cli", "ccn_cli", "ccm_cli", "ccj_cli", "ccb_cli", "ccd_cli", "ccrp_cli", "ccrb_cli", "cct_cli"},
         "Conta está vinculada ao cliente "},
        {Onde::Central, "TbFOR", "cod_for",
         {"ccp_for", "ccn_for", "ccm_for", "ccj_for", "ccb_for", "ccd_for", "ccrp_for", "ccrb_for"},
         "Conta está vinculada ao fornecedor "},
        {Onde::Central, "TbBan", "cod_ban", {"ccp_ban", "ccn_ban", "ccm_ban", "ccj_ban", "ccb_ban", "ccd_ban"},
         "Conta está vinculada ao banco "},
        {Onde::Central, "TbReD", "cod_red",
         {"ccp_red", "ccn_red", "ccm_red", "ccj_red", "ccb_red", "ccd_red", "ccrp_red", "ccrb_red"},
         "Conta está vinculada a receita/despesa "},
        {Onde::Central, "TbCen", "cod_cen", {"con_cen"}, "Conta está vinculada ao centro de custos "},
        {Onde::Empresas, "TbCtl", "NUM_LOT", {"GRD_LOT", "GRC_LOT"}, "Conta está vinculada ao lote "},
        {Onde::Empresas, "TbEnc", "num_enc", {"gru_enc", "cla_enc", "cpa_enc", "cue_enc"},
         "Conta está vinculada ao encerramento ", "F"},
        {Onde::Filiais, "TbPla", "CDE_PLA", {"CVM_PLA"}, "Conta está vinculada à conta "},
    };
    return r;
}

const QList<Referencia>& ReferenciasDoPlanoGerencial() {
    static const QList<Referencia> r = {
        {Onde::Fiscal, "TbPla", "CDE_PLA", {"PLAG_PLA"}, "Conta está vinculada à conta "},
        {Onde::Empresas, "TbEnc", "num_enc", {"gru_enc", "cla_enc", "cpa_enc", "cue_enc"},
         "Conta está vinculada ao encerramento ", "G"},
        {Onde::Filiais, "TbPlaG", "CDE_PLA", {"CVM_PLA"}, "Conta está vinculada à conta "},
    };
    return r;
}

struct Lugar {
    QString pasta, tabela, sufixo; // the folder, the file and what the message adds
};

// The chart file of a company's set: "TbPla" or "TbPla2" (so "TbPlaG"/"TbPlaG2").
QString arquivoDoConjunto(const QString& base, const QString& cfg) {
    return ConfiguracaoEmpresa(cfg).planoSecundario() ? base + QStringLiteral("2") : base;
}

// The charts of branches (mat_emp) whose head office keeps its chart `base` in
// the working central folder, with the file of the working company's set:
// their CVM_PLA names accounts of this chart.
QList<Lugar> planosDasFiliais(const QString& base) {
    QList<Lugar> lugares;
    auto emp = abre(DiretorioRaiz + QStringLiteral("Tabelas"), QStringLiteral("TbEmp"));
    if (!emp)
        return lugares;
    struct Linha {
        int codigo, central, matriz;
        QString cfg;
    };
    QHash<int, Linha> linhas;
    QList<int> ordem;
    emp->setIndexFieldNames(QStringLiteral("cod_emp"));
    for (emp->first(); !emp->eof(); emp->next()) {
        Linha l{int(emp->field(QStringLiteral("cod_emp")).asInteger()),
                int(emp->field(QStringLiteral("cen_emp")).asInteger()),
                int(emp->field(QStringLiteral("mat_emp")).asInteger()), emp->field(QStringLiteral("cfg_emp")).asString()};
        l.central = l.central >= 1 ? l.central : l.codigo;
        linhas.insert(l.codigo, l);
        ordem << l.codigo;
    }
    const QString nosso = planoEmUso() == 2 ? base + QStringLiteral("2") : base;
    const int central = CodigoCentral > 0 ? CodigoCentral : CodigoEmpresa;
    QSet<QString> vistos;
    for (int codigo : ordem) {
        const Linha& filial = linhas[codigo];
        if (filial.matriz < 1 || !linhas.contains(filial.matriz))
            continue;
        const Linha& matriz = linhas[filial.matriz];
        if (matriz.central != central ||
            arquivoDoConjunto(base, matriz.cfg).compare(nosso, Qt::CaseInsensitive) != 0)
            continue;
        Lugar l{PastaEmpresaModulo(filial.central), arquivoDoConjunto(base, filial.cfg),
                QStringLiteral(" da empresa %1").arg(filial.codigo, 3, 10, QLatin1Char('0'))};
        if (!vistos.contains(l.pasta + u'/' + l.tabela.toUpper())) {
            vistos.insert(l.pasta + u'/' + l.tabela.toUpper());
            lugares << l;
        }
    }
    return lugares;
}

QList<Lugar> lugaresDe(const Referencia& r) {
    const QString tabela = QString::fromLatin1(r.tabela);
    switch (r.onde) {
    case Onde::Central:
        return {{DiretorioCentral, tabela, {}}};
    case Onde::Fiscal:
        return {{DiretorioCentral, planoEmUso() == 2 ? tabela + QStringLiteral("2") : tabela,
                 QStringLiteral(" do plano de contas")}};
    case Onde::Filiais:
        return planosDasFiliais(tabela);
    case Onde::Empresas: {
        QList<Lugar> lugares;
        for (const EmpresaDaCentral& e : EmpresasDaCentral())
            lugares << Lugar{e.pasta, tabela, QStringLiteral(" da empresa %1").arg(e.codigo, 3, 10, QLatin1Char('0'))};
        return lugares;
    }
    }
    return {};
}

// Shows one refusal per kind of reference that names the account (the first
// place and column that finds a row); true when any did.
bool referenciasNomeiam(const QList<Referencia>& referencias, const QString& conta) {
    const bool sintetica = ContaSintetica(conta);
    const QString prefixo = PrefixoDaConta(conta);
    bool emUso = false;
    for (const Referencia& r : referencias) {
        bool achou = false;
        for (const Lugar& lugar : lugaresDe(r)) {
            auto t = abre(lugar.pasta, lugar.tabela);
            if (!t)
                continue;
            for (const QString& coluna : r.colunas) {
                achou = percorre(*t, coluna, sintetica ? prefixo : conta, [&] {
                    if (r.plano) {
                        const QString letra = t->field(QStringLiteral("tpc_enc")).asString().trimmed().toUpper();
                        // A closing without a letter was made on the fiscal chart.
                        if ((letra.isEmpty() ? QStringLiteral("F") : letra) != QLatin1String(r.plano))
                            return false;
                    }
                    const QString valor = t->field(coluna).asString();
                    return sintetica ? ContaNoPrefixo(prefixo, valor) : valor.trimmed() == conta;
                });
                if (achou) {
                    msg::warning(QString::fromUtf8(r.texto) + t->field(QString::fromLatin1(r.chave)).asString().trimmed() +
                                 lugar.sufixo + QStringLiteral(". \r\nExclusão impossível!"));
                    break;
                }
            }
            if (achou)
                break;
        }
        emUso = emUso || achou;
    }
    return emUso;
}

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

QList<EmpresaDaCentral> EmpresasDaCentral() {
    QList<EmpresaDaCentral> empresas{{CodigoEmpresa, DiretorioEmpresa}};
    const int central = CodigoCentral > 0 ? CodigoCentral : CodigoEmpresa;
    auto emp = abre(DiretorioRaiz + QStringLiteral("Tabelas"), QStringLiteral("TbEmp"));
    if (!emp)
        return empresas;
    emp->setIndexFieldNames(QStringLiteral("cod_emp"));
    for (emp->first(); !emp->eof(); emp->next()) {
        const int codigo = int(emp->field(QStringLiteral("cod_emp")).asInteger());
        const int cen = int(emp->field(QStringLiteral("cen_emp")).asInteger());
        if (codigo != CodigoEmpresa && (cen >= 1 ? cen : codigo) == central)
            empresas << EmpresaDaCentral{codigo, PastaEmpresaModulo(codigo)};
    }
    return empresas;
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

    return referenciasNomeiam(ReferenciasDoPlano(), conta);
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
    return referenciasNomeiam(ReferenciasDoPlanoGerencial(), conta);
}
