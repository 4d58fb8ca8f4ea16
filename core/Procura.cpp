/*
 * Looks up accounts and registry records for the windows, each on a cursor of its own made by
 * CursorProprio, and returns that cursor standing on the row found (RegistroAchado), or null. A
 * lookup first tries an exact search by code or name. When it misses, it opens the picker on a
 * partial-name position and locates the key the picker gives back. The picker is either a function
 * installed with InstalaSeletorRegistros or a routine exported by a dynamically loaded library,
 * chosen by the dataset's kind. Consulta carries a registry's table, field names and title through
 * these shared steps.
 */
#include "core/Procura.h"

#include "core/SelecaoEmpresa.h"
#include "core/Bibliotecas.h"
#include "core/BibliotecasAbi.h"
#include "core/CodigosConta.h"
#include "core/CursorProprio.h"
#include "core/LeituraRegistros.h"
#include "core/TabEmpresa.h"
#include "core/TabPadroes.h"
#include "libs/vispo/Vispo.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/messages/Messages.h"

#include <algorithm>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// The picker library

SeletorRegistros& seletorInstalado() {
    // Empty unless a selector is installed; while empty, SelecionaRegistros calls the library.
    static SeletorRegistros s;
    return s;
}

bibliotecas::CargaBiblioteca& bibliotecaSelecao() {
    // The library is loaded only when the first selection asks for it, and stays loaded until
    // LiberaBibliotecaSelecao.
    static bibliotecas::CargaBiblioteca b("Sorvante.so", "Erro na carga da biblioteca de seleção!",
                                          "Erro na carga da biblioteca de seleção!");
    return b;
}

// Called back by the library for each chosen key; the context is the caller's QStringList.
void adicionaChave(void* contexto, const char* chave) {
    static_cast<QStringList*>(contexto)->append(bibliotecas::TextoRecebido(chave));
}

void selecionaPelaBiblioteca(const QString& titulo, db::Dataset& dados, const QStringList& campos,
                             const QStringList& titulos, bool varios, QStringList& chaves,
                             const QString& campoChave) {
    bibliotecas::CargaBiblioteca& biblioteca = bibliotecaSelecao();
    // When the load fails or the routine is not exported, `chaves` stays empty and
    // SelecionaRegistros treats the choice as cancelled.
    if (!biblioteca.carrega())
        return;
    using Rotina = void (*)(const ArgsSelecao*);
    const auto rotina = reinterpret_cast<Rotina>(biblioteca.procura(ExportacaoDoSeletor(dados)));
    if (!rotina)
        return;

    const bibliotecas::LeituraRegistros registros(&dados);
    const auto utf8 = [](const QStringList& lista) {
        std::vector<QByteArray> bytes;
        for (const QString& s : lista)
            bytes.push_back(s.toUtf8());
        return bytes;
    };
    // The byte arrays must outlive the call, because the char pointers passed to the routine point
    // into them.
    const std::vector<QByteArray> camposUtf8 = utf8(campos), titulosUtf8 = utf8(titulos);
    std::vector<const char*> camposC, titulosC;
    for (const QByteArray& b : camposUtf8)
        camposC.push_back(b.constData());
    for (const QByteArray& b : titulosUtf8)
        titulosC.push_back(b.constData());
    const QByteArray tituloUtf8 = titulo.toUtf8(), chaveUtf8 = campoChave.toUtf8();
    ContabListaTextos lista{&chaves, &adicionaChave};

    ArgsSelecao args{};
    args.Titulo = tituloUtf8.constData();
    args.Tabela = registros.abi();
    args.Campos = camposC.data();
    // The routine receives the index of the last element, so an empty list is passed as -1.
    args.UltimoCampo = int32_t(camposC.size()) - 1;
    args.Titulos = titulosC.data();
    args.UltimoTitulo = int32_t(titulosC.size()) - 1;
    args.Varios = varios;
    args.Chaves = &lista;
    args.CampoChave = chaveUtf8.constData();
    rotina(&args);
}

// ---------------------------------------------------------------------------
// Shared steps of the lookups

const QString Sintetica = QStringLiteral("Não é possível lançar em contas sintéticas!");

// Check-digit switch of the working company (off when TbEmp cannot be put on it).
ConfiguracaoEmpresa configuracaoDaEmpresa() {
    return ConfiguracaoDeTrabalho();
}

bool soDigitos(const QString& s) {
    // An empty text counts as all digits, so an empty history text is looked up as code 0.
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c.isDigit(); });
}

// The key chosen in the picker, or empty.
QString escolhe(const QString& titulo, db::Table& t, const QStringList& campos, const QStringList& titulos) {
    QStringList chaves;
    // The key returned is the value of the table's first field.
    SelecionaRegistros(titulo, t, campos, titulos, false, chaves, t.fieldInfos().value(0).name);
    return chaves.value(0);
}

QVariant chaveDoCampo(db::Table& t, const QString& campo, const QString& valor) {
    const db::FieldType tipo = t.field(campo).type();
    if (tipo == db::FieldType::Text || tipo == db::FieldType::Memo)
        return valor;
    // Numeric fields take the key as an integer; a key that is not a number becomes 0.
    return valor.toLongLong();
}

bool localizaEscolha(db::Table& t, const QString& campo, const QString& chave) {
    // An empty key (the picker cancelled) answers false without moving the cursor.
    return !chave.isEmpty() && t.locate(campo, {chaveDoCampo(t, campo, chave)});
}

db::Table& componente(const char* nome) {
    if (!TabEmpresa)
        throw db::Error(QStringLiteral("Nenhuma empresa aberta"));
    return *TabEmpresa->componente(QString::fromLatin1(nome));
}

// The lookup's own cursor over a component's table, in its order.
std::unique_ptr<db::Table> proprio(const db::Table& componente) {
    // A component whose cursor cannot be made throws instead of returning null, so every lookup
    // below can dereference its cursor.
    std::unique_ptr<db::Table> t = CursorProprio(componente);
    if (!t)
        throw db::Error(QStringLiteral("Tabela não aberta: ") + componente.tableName());
    return t;
}
std::unique_ptr<db::Table> proprio(const char* nome) {
    return proprio(componente(nome));
}

QString descricao(db::Table& plano, const ConfiguracaoEmpresa& cfg) {
    // The reduced code is formatted by the company's codifica switch, then two spaces and the name
    // as stored.
    return FormataReduzido(int(plano.field(QStringLiteral("cdr_pla")).asInteger()), cfg.codifica()) +
           QStringLiteral("  ") + plano.field(QStringLiteral("nom_pla")).asString();
}

// The pattern of the registry lookups: first search (and a second one), then
// the picker positioned on the first name beginning with the text; on the
// lookup's own cursor.
struct Consulta {
    db::Table& tabela;
    QString codigo, nome, titulo;
    // When false, a blank text is not refused up front and goes on to the search and the picker.
    bool testaVazio = true;
};

bool escolhePorNome(const Consulta& c, const QString& texto) {
    // Every name begins with an empty text: the picker opens on the first.
    if (texto.isEmpty())
        c.tabela.first();
    else
        c.tabela.locate(c.nome, {texto}, db::LocatePartialKey);
    // The picker always shows the code and name columns.
    const QString chave = escolhe(c.titulo, c.tabela, {c.codigo, c.nome},
                                  {QStringLiteral("Código"), QStringLiteral("Descrição")});
    return localizaEscolha(c.tabela, c.codigo, chave);
}

bool procuraNomeOuCodigo(const Consulta& c, const QString& texto) {
    if (c.testaVazio && texto.trimmed().isEmpty())
        return false;
    bool achou;
    // EString decides whether the text is searched as a name or parsed as an integer code; the
    // index is switched to that field before the search.
    if (EString(texto)) {
        c.tabela.setIndexFieldNames(c.nome);
        achou = c.tabela.locate(c.nome, {texto});
    } else {
        c.tabela.setIndexFieldNames(c.codigo);
        achou = c.tabela.locate(c.codigo, {texto.trimmed().toLongLong()});
    }
    // The picker opens only when the exact search misses.
    return achou || escolhePorNome(c, texto);
}

// The lookup's cursor when it found or was given a row, else null.
RegistroAchado achado(std::unique_ptr<db::Table> t, bool achou) {
    // When nothing was found the cursor is destroyed here, so callers get null.
    return achou ? std::move(t) : nullptr;
}

RegistroAchado procuraNoRegistro(const char* tabela, const char* codigo, const char* nome, const char* titulo,
                                 const QString& texto, bool testaVazio = true) {
    std::unique_ptr<db::Table> t = proprio(tabela);
    const bool achou = procuraNomeOuCodigo({*t, codigo, nome, titulo, testaVazio}, texto);
    return achado(std::move(t), achou);
}

} // namespace

// ---------------------------------------------------------------------------

const char* ExportacaoDoSeletor(const db::Dataset& dados) {
    // Table and Query are tested first; any other dataset gets the client or the generic export,
    // depending on whether it is navigable and in memory.
    if (dynamic_cast<const db::Table*>(&dados))
        return "Sorvante_Table";
    if (dynamic_cast<const db::Query*>(&dados))
        return "Sorvante_Query";
    const auto* navegaveis = dynamic_cast<const bibliotecas::RegistrosNavegaveis*>(&dados);
    return navegaveis && navegaveis->emMemoria() ? "Sorvante_ClientDataSet" : "Sorvante_DataSet";
}

void InstalaSeletorRegistros(SeletorRegistros seletor) {
    seletorInstalado() = std::move(seletor);
}

void LiberaBibliotecaSelecao() {
    bibliotecaSelecao().libera();
}

void SelecionaRegistros(const QString& titulo, db::Dataset& dados, const QStringList& campos,
                        const QStringList& titulos, bool varios, QStringList& chaves,
                        const QString& campoChave) {
    // Cleared first, so keys the caller left in the list never pass for a choice.
    chaves.clear();
    if (seletorInstalado())
        seletorInstalado()(titulo, dados, campos, titulos, varios, chaves, campoChave);
    else
        selecionaPelaBiblioteca(titulo, dados, campos, titulos, varios, chaves, campoChave);
    // Both pickers report a cancelled or failed choice the same way: an empty list.
    if (chaves.isEmpty())
        msg::noteChoiceCancelled();
}

QString ProcuraConta(const QString& tipoPlano, const QString& digitado, RegistroAchado* conta) {
    // Reset first, so every early return leaves the caller's cursor null.
    if (conta)
        conta->reset();
    const QString tipo = tipoPlano.toUpper();
    // The plan is chosen by the type's first letters: F or T gives TbPla, MF gives TbPlaM, MG
    // gives TbPlaGM, and anything else TbPlaG.
    const char* nome = "TbPlaG";
    if (tipo.startsWith(u'F') || tipo.startsWith(u'T'))
        nome = "TbPla";
    else if (tipo.startsWith(QLatin1String("MF")))
        nome = "TbPlaM";
    else if (tipo.startsWith(QLatin1String("MG")))
        nome = "TbPlaGM";
    std::unique_ptr<db::Table> proprioDoPlano = proprio(nome);
    db::Table& plano = *proprioDoPlano;
    const QString t = digitado.trimmed();
    const ConfiguracaoEmpresa cfg = configuracaoDaEmpresa();
    const bool comDigito = cfg.usaDigitoVerificador();

    // What the text is: a structural code, a reduced code, or a name.
    int pontos = 0;
    bool letra = false, hifen = false, digitoOuHifen = false;
    QString digitos;
    // A digit right after a hyphen is the check digit and is left out of `digitos`. Example:
    // "123-4" gives digitos "123" and hifen true, so with check digits on it is searched as
    // reduced code 123; "1.1.01" has dots and is searched as a structural code; "Caixa" has
    // letters and is searched by name.
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == u'.')
            ++pontos;
        else if (c == u'-')
            hifen = digitoOuHifen = true;
        else if (c.isDigit()) {
            digitoOuHifen = true;
            if (i == 0 || t[i - 1] != u'-')
                digitos += c;
        } else
            letra = true;
    }
    bool achou = false;
    if (letra)
        achou = plano.locate(QStringLiteral("nom_pla"), {t});
    else if (pontos >= 1)
        achou = plano.locate(QStringLiteral("cde_pla"), {t});
    else if (digitoOuHifen && comDigito == hifen && !digitos.isEmpty())
        achou = plano.locate(QStringLiteral("cdr_pla"), {digitos.toLongLong()});
    // A synthetic account found directly is refused with a warning, and the picker opens instead.
    if (achou && ContaSintetica(plano.field(QStringLiteral("cde_pla")).asString())) {
        msg::warning(Sintetica);
        achou = false;
    }

    // The picker comes back until an analytic account is chosen or the choice is cancelled; each
    // round starts at the first name beginning with the text.
    while (!achou) {
        plano.locate(QStringLiteral("nom_pla"), {t}, db::LocatePartialKey);
        const QStringList campos = comDigito ? QStringList{"cdr_pla", "dig_pla", "cde_pla", "nom_pla"}
                                             : QStringList{"cdr_pla", "cde_pla", "nom_pla"};
        const QStringList titulos = comDigito ? QStringList{"Reduzido", "DV", "Estrutural", "Descrição"}
                                              : QStringList{"Reduzido", "Estrutural", "Descrição"};
        const QString chave = escolhe(QStringLiteral("Seleção de Conta"), plano, campos, titulos);
        // The chosen key is located as a structural code; when it is empty or not found, the
        // function returns empty text and `conta` stays null.
        if (chave.isEmpty() || !plano.locate(QStringLiteral("cde_pla"), {chave}))
            return {};
        if (ContaSintetica(plano.field(QStringLiteral("cde_pla")).asString()))
            msg::warning(Sintetica);
        else
            achou = true;
    }
    const QString achada = descricao(plano, cfg);
    if (conta)
        *conta = std::move(proprioDoPlano);
    return achada;
}

bool ProcuraHistorico(QString& texto, int& codigo) {
    const std::unique_ptr<db::Table> proprioDoRegistro = proprio("TbHis");
    db::Table& his = *proprioDoRegistro;
    // Digits are searched as an exact code, anything else as a partial name.
    bool achou = soDigitos(texto) ? his.locate(QStringLiteral("cod_his"), {texto.toLongLong()})
                                  : his.locate(QStringLiteral("nom_his"), {texto}, db::LocatePartialKey);
    if (!achou) {
        const QString chave = escolhe(QStringLiteral("Seleciona Históricos"), his, {"cod_His", "nom_His"},
                                      {QStringLiteral("Código"), QStringLiteral("Descrição")});
        achou = localizaEscolha(his, QStringLiteral("cod_his"), chave);
    }
    // On failure the text is cleared and the code set to 0; on success both take the row's values.
    texto = achou ? his.field(QStringLiteral("nom_his")).asString() : QString();
    codigo = achou ? int(his.field(QStringLiteral("cod_his")).asInteger()) : 0;
    return achou;
}

bool ProcuraContaOrcamentaria(QString& texto, int& codigo) {
    const std::unique_ptr<db::Table> proprioDoRegistro = proprio("TbCor");
    db::Table& cor = *proprioDoRegistro;
    bool achou = soDigitos(texto) ? cor.locate(QStringLiteral("cod_cor"), {texto.toLongLong()})
                                  : cor.locate(QStringLiteral("nom_cor"), {texto});
    if (!achou) {
        cor.setIndexFieldNames(QStringLiteral("nom_cor"));
        achou = escolhePorNome({cor, "cod_cor", "nom_cor", QStringLiteral("Seleciona Conta Orçamentária")},
                               texto);
    }
    texto = achou ? cor.field(QStringLiteral("nom_cor")).asString() : QString();
    codigo = achou ? int(cor.field(QStringLiteral("cod_cor")).asInteger()) : 0;
    return achou;
}

RegistroAchado ProcuraHistoricoPadrao(const QString& texto) {
    return procuraNoRegistro("TbHis", "cod_his", "nom_his", "Pesquisa de Histórico Padrão", texto);
}

RegistroAchado ProcuraReceitaDespesa(const QString& texto) {
    return procuraNoRegistro("TbReD", "cod_red", "nom_red", "Pesquisa de Receitas/Despesas", texto);
}

RegistroAchado ProcuraFornecedor(const QString& texto) {
    // Suppliers pass false, so a blank text is searched and can open the picker.
    return procuraNoRegistro("TbFor", "cod_for", "nom_for", "Pesquisa de Fornecedores", texto, false);
}

RegistroAchado ProcuraJuros(const QString& texto) {
    if (texto.trimmed().isEmpty())
        return nullptr;
    // Throws when the system tables are not open.
    if (!TabPadroes)
        throw db::Error(QStringLiteral("Tabelas do sistema não abertas"));
    std::unique_ptr<db::Table> proprioDoRegistro = proprio(TabPadroes->TbJur);
    db::Table& jur = *proprioDoRegistro;
    bool achou;
    if (EString(texto)) {
        jur.setIndexFieldNames(QStringLiteral("nom_jur"));
        achou = jur.locate(QStringLiteral("nom_jur"), {texto}, db::LocatePartialKey);
    } else {
        jur.setIndexFieldNames(QStringLiteral("cod_jur"));
        achou = jur.locate(QStringLiteral("cod_jur"), {texto.trimmed().toLongLong()});
    }
    if (!achou) {
        jur.setIndexFieldNames(QStringLiteral("cod_jur"));
        // After a miss the picker starts on the first row in code order, whatever the text was.
        jur.first();
        const QString chave = escolhe(QStringLiteral("Pesquisa de Tabela de Juros"), jur, {"cod_jur", "nom_jur"},
                                      {QStringLiteral("Código"), QStringLiteral("Descrição")});
        achou = localizaEscolha(jur, QStringLiteral("cod_jur"), chave);
    }
    return achado(std::move(proprioDoRegistro), achou);
}

RegistroAchado ProcuraCentroCusto(const QString& texto) {
    if (texto.trimmed().isEmpty())
        return nullptr;
    std::unique_ptr<db::Table> proprioDoRegistro = proprio("TbCen");
    db::Table& cen = *proprioDoRegistro;
    cen.setIndexFieldNames(QStringLiteral("cod_cen"));
    // The code is searched with the text as typed, not converted to a number; only then is the
    // name tried, exactly, and finally the picker.
    bool achou = cen.locate(QStringLiteral("cod_cen"), {texto});
    if (!achou) {
        cen.setIndexFieldNames(QStringLiteral("nom_cen"));
        achou = cen.locate(QStringLiteral("nom_cen"), {texto}) ||
                escolhePorNome({cen, "cod_cen", "nom_cen", "Pesquisa de Centro de Custos"}, texto);
    }
    return achado(std::move(proprioDoRegistro), achou);
}

namespace {

QString descricaoDe(qint64 reduzido, const QString& nome) {
    // The name is trimmed here, unlike in the description ProcuraConta returns.
    return FormataReduzido(int(reduzido), configuracaoDaEmpresa().codifica()) + QStringLiteral("  ") + nome.trimmed();
}

} // namespace

QString DescricaoDaLinha(db::Table& plano) {
    return descricaoDe(plano.field(QStringLiteral("cdr_pla")).asInteger(),
                       plano.field(QStringLiteral("nom_pla")).asString());
}

QString DescricaoContaAtual(const QString& tipo) {
    // Only the F and G plans are described; any other type gives an empty text.
    if (tipo != QLatin1String("F") && tipo != QLatin1String("G"))
        return {};
    // Reads the row where the company's component cursor stands, not a cursor of its own.
    return DescricaoDaLinha(componente(tipo == QLatin1String("F") ? "TbPla" : "TbPlaG"));
}

QString DescricaoDaConta(db::Table& plano, const QString& estrutural) {
    if (estrutural.trimmed().isEmpty())
        return {};
    const std::optional<QString> nome =
        NomeDoCodigo(plano, QStringLiteral("cde_pla"), estrutural, QStringLiteral("nom_pla"));
    if (!nome)
        return {};
    // A second lookup by the same structural code gives the reduced code.
    return descricaoDe(plano.lookup(QStringLiteral("cde_pla"), {estrutural}, QStringLiteral("cdr_pla")).toLongLong(),
                       *nome);
}

std::optional<QString> NomeDoCodigo(db::Table& registro, const QString& campoCodigo, const QVariant& codigo,
                                    const QString& campoNome) {
    // A closed table, or no row with that code (its own lookup comes back null), gives nullopt; an
    // existing row with an empty name gives an empty text.
    if (!registro.isOpen() || registro.lookup(campoCodigo, {codigo}, campoCodigo).isNull())
        return std::nullopt;
    return registro.lookup(campoCodigo, {codigo}, campoNome).toString();
}
