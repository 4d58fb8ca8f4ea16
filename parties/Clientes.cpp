/*
 * Keeps the client card in the central database: counting searches over TbCli, the checks of
 * ValidaCliente, and the three writes (inclusion, alteration and deletion). Each write first
 * validates the card's grids, then takes semaphores for TbCli and the grid tables, and then opens
 * a db::WriteUnit. Inside the unit it checks uniqueness again, writes the TbCli row, its TbCli2
 * complement and the grid rows, and commits last. Exceptions raised inside the unit are caught and
 * turned into a GravacaoCliente result with the error text. The helpers in the anonymous namespace
 * are shared by these writes and assume this order.
 */
#include "parties/Clientes.h"
#include "parties/RegrasCliente.h"

#include "core/Assinaturas.h"
#include "core/Cadastro.h"
#include "core/Contexto.h"
#include "core/Periodo.h"
#include "core/Semaforo.h"
#include "core/Validadores.h"
#include "libs/vispo/Vispo.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/db/WriteUnit.h"

#include <QRegularExpression>

#include <memory>

namespace {

// One name used for the table, its semaphore and its number sequence.
const QString TbCli = QStringLiteral("TbCli");

// Column names reach the statements' text: only plain identifiers pass.
const QString& nomeSeguro(const QString& nome) {
    // Compiled once and anchored at both ends: "cod_cli" passes, while "cod cli" or "nom-cli"
    // throw db::Error, which the writes turn into Falhou and ProcuraDocumentoCliente passes on to
    // its caller.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!re.match(nome).hasMatch())
        throw db::Error(QStringLiteral("Nome inválido: %1").arg(nome));
    return nome;
}

std::unique_ptr<db::Table> abre(const QString& nome) {
    // Opened on the central database; the caller owns the table through the returned pointer.
    auto t = std::make_unique<db::Table>();
    t->setDatabaseName(DiretorioCentral);
    t->setTableName(nome);
    t->open();
    return t;
}

db::Query consulta(const QString& texto) {
    // Returned ready but not yet run: the caller binds the parameters and then calls open or exec.
    db::Query q;
    q.setName(QStringLiteral("QClientes"));
    q.setDatabaseName(DiretorioCentral);
    q.setSql(texto);
    return q;
}

// Gives the semaphores back on every way out.
QStringList travasDasGrades(const std::map<GradeCliente, DadosGrade>& grades) {
    // Only the keys matter here. Semaphore names are collected in first-seen order, without blanks
    // or repeats, so two grids that share a table ask for its semaphore once.
    QStringList nomes;
    for (const auto& [tipo, linhas] : grades) {
        Q_UNUSED(linhas);
        const QString& trava = Definicao(tipo).trava;
        if (!trava.isEmpty() && !nomes.contains(trava))
            nomes << trava;
    }
    return nomes;
}

QStringList travasDasGrades(const QList<GradeCliente>& grades) {
    // The same collection over a plain list of grids, as the deletion receives them.
    QStringList nomes;
    for (GradeCliente tipo : grades) {
        const QString& trava = Definicao(tipo).trava;
        if (!trava.isEmpty() && !nomes.contains(trava))
            nomes << trava;
    }
    return nomes;
}

// Every grid is checked before anything is written or deleted.
bool gradesValidas(const FichaCliente& ficha, GravacaoCliente& r) {
    // Stops at the first failing grid in the map's key order and reports that grid with its
    // failure.
    for (const auto& [tipo, linhas] : ficha.grades) {
        const FalhaGrade f = ValidaGrade(tipo, linhas);
        if (!f.passou()) {
            r.resultado = ResultadoCliente::GradeInvalida;
            r.grade = tipo;
            r.falha = f;
            return false;
        }
    }
    return true;
}

// Before any write: every grid checked, then the semaphores taken.
bool prepara(const FichaCliente& ficha, TravasTabelas& travas, GravacaoCliente& r) {
    // Validation comes first, so a refused grid returns before any semaphore is held.
    if (!gradesValidas(ficha, r))
        return false;
    if (!travas.toma()) {
        r.resultado = ResultadoCliente::TravaRecusada;
        return false;
    }
    return true;
}

void preencheCampos(db::Table& t, const QVariantMap& campos) {
    for (auto it = campos.cbegin(); it != campos.cend(); ++it) {
        const QVariant& v = it.value();
        // An invalid date clears the column instead of storing the invalid value; every other type
        // goes through setValue.
        if (v.typeId() == QMetaType::QDate) {
            if (v.toDate().isValid())
                t.field(it.key()).setDate(v.toDate());
            else
                t.field(it.key()).clear();
        } else {
            t.field(it.key()).setValue(v);
        }
    }
}

// The address columns of the card rebuild the full address.
void acrescentaEnderecoCompleto(QVariantMap& campos, db::Table* atual) {
    // Runs only when at least one address part is in the card. Missing parts come from the current
    // record, or are empty on inclusion (atual null): with num_cli "12" sent and "Rua A" stored,
    // edr_cli becomes "Rua A 12".
    const QStringList partes = {QStringLiteral("end_cli"), QStringLiteral("num_cli"), QStringLiteral("com_cli")};
    bool algum = false;
    for (const QString& p : partes)
        algum = algum || campos.contains(p);
    if (!algum)
        return;
    const auto valor = [&](const QString& p) {
        if (campos.contains(p))
            return campos.value(p).toString();
        return atual ? atual->field(p).asString() : QString();
    };
    campos[QStringLiteral("edr_cli")] = EnderecoCompleto(valor(partes[0]), valor(partes[1]), valor(partes[2]));
}

// The supplier made from a new client: the card's columns under the supplier's names.
void preencheFornecedor(db::Table& f, const QVariantMap& campos) {
    // Each short name links x_cli in the card to x_for in TbFor; only the columns present in the
    // card are copied.
    static const QStringList comuns = {
        QStringLiteral("nom"), QStringLiteral("fan"), QStringLiteral("end"), QStringLiteral("num"),
        QStringLiteral("com"), QStringLiteral("bai"), QStringLiteral("cid"), QStringLiteral("uf"),
        QStringLiteral("tel"), QStringLiteral("fax"), QStringLiteral("ies"), QStringLiteral("ins"),
        QStringLiteral("sac"), QStringLiteral("con"), QStringLiteral("ema"), QStringLiteral("sit"),
        QStringLiteral("pai"), QStringLiteral("cep"), QStringLiteral("cgc"), QStringLiteral("cpf"),
        QStringLiteral("rur"), QStringLiteral("ani"), QStringLiteral("cad"), QStringLiteral("atu"),
    };
    QVariantMap valores;
    for (const QString& c : comuns) {
        const QString origem = c + QStringLiteral("_cli");
        if (campos.contains(origem))
            valores[c + QStringLiteral("_for")] = campos.value(origem);
    }
    // A supplier gets "N" for rur_for when the card does not send rur_cli.
    if (!valores.contains(QStringLiteral("rur_for")))
        valores[QStringLiteral("rur_for")] = QStringLiteral("N");
    preencheCampos(f, valores);
    f.field(QStringLiteral("ass_opr")).setInteger(0);
}

// Appends a grid's rows for the client, numbered from the highest record number + 1.
void gravaGrade(db::WriteUnit& unidade, GradeCliente tipo, const DadosGrade& grade, int cliente) {
    const DefinicaoGrade& def = Definicao(tipo);
    // When LinhasParaGravar leaves no rows, nothing is opened and no status is shown.
    const DadosGrade linhas = LinhasParaGravar(tipo, grade);
    if (linhas.isEmpty() || def.tabela.isEmpty())
        return;
    MostraStatus(def.textoGravando);
    auto t = abre(def.tabela);
    // The sequence is read once and then advanced in memory: if nextNumber gives 41, three rows
    // get 41, 42 and 43.
    qint64 numero = def.campoNumero.isEmpty() ? 0 : unidade.nextNumber(def.tabela, def.campoNumero);
    for (const LinhaGrade& l : linhas) {
        // A refused append or post throws, so commit is never reached for a partly written grid.
        if (!t->append())
            throw db::Error(QStringLiteral("Inclusão recusada em %1").arg(def.tabela));
        if (!def.campoNumero.isEmpty())
            t->field(def.campoNumero).setInteger(numero++);
        t->field(def.campoCliente).setInteger(cliente);
        PreencheRegistroGrade(tipo, l, *t);
        if (!t->post())
            throw db::Error(QStringLiteral("Gravação recusada em %1").arg(def.tabela));
    }
    // Cleared only on success; on an exception the callers' catch clears it.
    MostraStatus(QString());
}

// Deletes the rows of a grid's table that the grid loaded (by their record
// numbers): rows it left out (a regime of an unknown category, a registration
// of a missing agency, an item of another type) stay. The sales grid has no
// record numbers and loads every row of the client: they all go.
void excluiGrade(GradeCliente tipo, int cliente, const QList<qint64>& carregados) {
    const DefinicaoGrade& def = Definicao(tipo);
    if (def.tabela.isEmpty())
        return;
    // Without record numbers the whole grid belongs to the client, and one statement deletes it.
    if (def.campoNumero.isEmpty()) {
        db::Query q = consulta(QStringLiteral("DELETE FROM ") + nomeSeguro(def.tabela) + QStringLiteral(" WHERE ") +
                               nomeSeguro(def.campoCliente) + QStringLiteral(" = :C"));
        q.setParam(QStringLiteral("C"), cliente);
        q.exec();
        return;
    }
    // A single statement is reused with new parameters for each number; an empty list deletes
    // nothing.
    db::Query q = consulta(QStringLiteral("DELETE FROM ") + nomeSeguro(def.tabela) + QStringLiteral(" WHERE ") +
                           nomeSeguro(def.campoCliente) + QStringLiteral(" = :C AND ") +
                           nomeSeguro(def.campoNumero) + QStringLiteral(" = :N"));
    for (const qint64 numero : carregados) {
        q.setParam(QStringLiteral("C"), cliente);
        q.setParam(QStringLiteral("N"), numero);
        q.exec();
    }
}

// Deletes every row of a grid's table that belongs to the client.
void excluiTodasDaGrade(GradeCliente tipo, int cliente) {
    // Unlike excluiGrade, the loaded numbers are ignored and every row of the client goes.
    const DefinicaoGrade& def = Definicao(tipo);
    if (def.tabela.isEmpty())
        return;
    db::Query q = consulta(QStringLiteral("DELETE FROM ") + nomeSeguro(def.tabela) + QStringLiteral(" WHERE ") +
                           nomeSeguro(def.campoCliente) + QStringLiteral(" = :C"));
    q.setParam(QStringLiteral("C"), cliente);
    q.exec();
}

void gravaComplemento(int cliente, const QVariantMap& valores) {
    auto t = abre(QStringLiteral("TbCli2"));
    // Updates the existing TbCli2 row when there is one, and otherwise appends one keyed by the
    // client's code.
    if (t->locate(QStringLiteral("Cod_cli"), {cliente})) {
        if (t->edit() != db::EditResult::Granted)
            throw db::Error(QStringLiteral("Os campos complementares do cliente estão em uso"));
    } else {
        if (!t->append())
            throw db::Error(QStringLiteral("Inclusão recusada em TbCli2"));
        t->field(QStringLiteral("Cod_cli")).setInteger(cliente);
    }
    // With an empty map, as on an inclusion without complement, a row holding only Cod_cli is
    // still written.
    preencheCampos(*t, valores);
    if (!t->post())
        throw db::Error(QStringLiteral("Gravação recusada em TbCli2"));
}

QString mensagemDe(const std::exception& e) {
    // db::Error's own message is preferred; any other exception gives its what() text.
    if (const auto* erro = dynamic_cast<const db::Error*>(&e))
        return erro->message();
    return QString::fromUtf8(e.what());
}

} // namespace

// ---- Searches ---------------------------------------------------------------------

bool ProcuraDocumentoCliente(const QString& coluna, const QString& valor, int exceto) {
    // A mask with no letter or digit counts as empty, and an empty value never matches, without a
    // query. exceto leaves the client being edited out of the count.
    const QString v = ValorSemMascaraVazia(valor).trimmed();
    if (v.isEmpty())
        return false;
    // The column is checked by nomeSeguro, while the value goes in as a parameter.
    db::Query q = consulta(QStringLiteral("SELECT COUNT(*) N FROM TbCli WHERE ") + nomeSeguro(coluna) +
                           QStringLiteral(" = :V AND cod_cli <> :E"));
    q.setParam(QStringLiteral("V"), v);
    q.setParam(QStringLiteral("E"), exceto);
    q.open();
    return q.field(0).asInteger() > 0;
}

bool CodigoClienteExiste(int codigo) {
    db::Query q = consulta(QStringLiteral("SELECT COUNT(*) N FROM TbCli WHERE cod_cli = :C"));
    q.setParam(QStringLiteral("C"), codigo);
    q.open();
    return q.field(0).asInteger() > 0;
}

bool CodigoInternoClienteExiste(const QString& codigoInterno, int exceto) {
    const QString v = codigoInterno.trimmed();
    if (v.isEmpty())
        return false;
    // Case is ignored on both sides: "ab1" matches a stored "AB1". A blank code returns false
    // before any query.
    db::Query q = consulta(
        QStringLiteral("SELECT COUNT(*) N FROM TbCli WHERE UPPER(cdi_cli) = UPPER(:V) AND cod_cli <> :E"));
    q.setParam(QStringLiteral("V"), v);
    q.setParam(QStringLiteral("E"), exceto);
    q.open();
    return q.field(0).asInteger() > 0;
}

std::optional<ClienteLigado> ClienteLigadoAoFornecedor(int fornecedor, int exceto) {
    // A supplier code of zero or below means no link and is never looked up.
    if (fornecedor <= 0)
        return std::nullopt;
    db::Query q = consulta(QStringLiteral(
        "SELECT cod_cli, nom_cli FROM TbCli WHERE for_cli = :F AND cod_cli <> :E ORDER BY cod_cli"));
    q.setParam(QStringLiteral("F"), fornecedor);
    q.setParam(QStringLiteral("E"), exceto);
    q.open();
    // Ordered by code, so the client reported is the linked one with the lowest code.
    if (q.eof())
        return std::nullopt;
    return ClienteLigado{int(q.field(0).asInteger()), q.field(1).asString()};
}

// ---- The card's rules ---------------------------------------------------------------

QString EnderecoCompleto(const QString& rua, const QString& numero, const QString& complemento) {
    // ("Rua A", "12", "ap 3") gives "Rua A 12,ap 3"; a blank number or complement is left out, and
    // no blank follows the comma.
    QString r = rua;
    if (!numero.trimmed().isEmpty())
        r += QStringLiteral(" ") + numero;
    if (!complemento.trimmed().isEmpty())
        r += QStringLiteral(",") + complemento;
    return r;
}

// Items 1 to 5 give their digit and 6 gives "C"; anything else gives "0", which ItemPreco reads
// back as 0.
QString CodigoPreco(int item) {
    if (item >= 1 && item <= 5)
        return QString::number(item);
    return item == 6 ? QStringLiteral("C") : QStringLiteral("0");
}

int ItemPreco(const QString& codigo) {
    const QString c = codigo.trimmed();
    // Only a single character counts, and "C" must be a capital; "c" or "12" give 0.
    if (c.size() == 1 && c[0] >= u'1' && c[0] <= u'5')
        return c.toInt();
    return c == QStringLiteral("C") ? 6 : 0;
}

// A text with any letter or digit is returned as it is, mask characters included.
QString ValorSemMascaraVazia(const QString& texto) {
    for (QChar c : texto)
        if (c.isLetterOrNumber())
            return texto;
    return {};
}

QString ModalidadeAtual(const DadosGrade& regimes, const QString& categoria) {
    // An empty grid, or a first row that is empty, means no current modality.
    if (regimes.isEmpty() || LinhaVazia(GradeCliente::Enquadramentos, regimes[0]))
        return {};
    const LinhaGrade* escolhida = nullptr;
    QDate dataEscolhida;
    for (const LinhaGrade& l : regimes) {
        // Rows with fewer than three cells, or whose last cell is not blank, are not candidates.
        if (l.celulas.size() < 3 || !l.celulas.last().trimmed().isEmpty())
            continue;
        // The category is compared without regard to case.
        if (l.celulas[0].trimmed().toUpper() != categoria.toUpper())
            continue;
        const QDate d = DataDaCelula(l.celulas[2]);
        // The row with the latest date in cell 2 wins; when dates are equal, the earlier row stays
        // chosen.
        if (!escolhida || d > dataEscolhida) {
            escolhida = &l;
            dataEscolhida = d;
        }
    }
    if (!escolhida || escolhida->celulas[1].isEmpty())
        return {};
    // Only the first character of the chosen row's second cell is returned.
    return escolhida->celulas[1].left(1);
}

QString MensagemFornecedorVinculado(const ClienteLigado& cliente) {
    // The lines are separated with "\r\n".
    return QStringLiteral("Este fornecedor já foi associado ao cliente: \r\n") + QString::number(cliente.codigo) +
           QStringLiteral(" - ") + cliente.nome +
           QStringLiteral("\r\nUm fornecedor não pode ser associado a mais de um cliente!");
}

DataDigitada LeDataCliente(const QString& texto) {
    bool ok = false;
    const QDate d = DataDaCelula(texto, &ok);
    // Unreadable text is kept apart from a readable date, so validation can point at the field; a
    // readable one becomes a DataDigitada through QDate.
    if (!ok)
        return DataDigitada::ilegivel();
    return d;
}

qint64 LeCodigoCliente(const QString& texto) {
    bool ok = false;
    // Blank or non-numeric text gives 0, which ValidaCliente refuses when the code is typed.
    const qint64 codigo = texto.trimmed().toLongLong(&ok);
    return ok ? codigo : 0;
}

ValidacaoCliente ValidaCliente(const VerificacaoCliente& v) {
    ValidacaoCliente r;
    // Fills in the refusal and returns a copy of r, so each check ends with a single return.
    const auto recusa = [&](const QString& texto, CampoCliente campo) {
        r.aceita = false;
        r.recusa = texto;
        r.campo = campo;
        return r;
    };
    // Only 'i' means inclusion; on inclusion exceto is 0, and otherwise the card's own code is
    // left out of the uniqueness searches.
    const bool inclusao = v.modo == u'i';
    const int exceto = inclusao ? 0 : v.codigoAtual;
    if (inclusao && !v.codigoAutomatico) {
        const qint64 codigo = v.codigoDigitado;
        // The range is checked on the 64-bit value, before the cast to int.
        if (codigo <= 0 || codigo > 99999999)
            return recusa(QStringLiteral("Código de cliente inválido!"), CampoCliente::Codigo);
        if (CodigoClienteExiste(int(codigo)))
            return recusa(QStringLiteral("Código de cliente já existe!"), CampoCliente::Codigo);
    }
    // An alteration needs the client to still exist; the refusal points at no field.
    if (!inclusao && !CodigoClienteExiste(v.codigoAtual))
        return recusa(QStringLiteral("Cliente não encontrado !"), CampoCliente::Nenhum);
    if (CodigoInternoClienteExiste(v.codigoInterno, exceto))
        return recusa(QStringLiteral("Código Interno de cliente já existe!"), CampoCliente::CodigoInterno);
    if (v.nome.trimmed().isEmpty())
        return recusa(QStringLiteral("Nome do cliente é obrigatório!"), CampoCliente::Nome);
    // The first unreadable date is reported by its index, with an empty refusal text.
    for (int i = 0; i < v.datas.size(); ++i) {
        if (v.datas[i].ilegivelDigitada()) {
            r.indiceData = i;
            return recusa(QString(), CampoCliente::Data);
        }
    }
    // Check digits of a document typed or changed here; a stored one that was
    // not touched does not block an unrelated edit.
    const QString cnpj = ValorSemMascaraVazia(v.cnpj).trimmed();
    // The unmasked values are compared, so a document loaded and left unchanged skips the
    // check-digit test.
    if (!cnpj.isEmpty() && cnpj != ValorSemMascaraVazia(v.cnpjCarregado).trimmed() && !TChecaCGC().ValidaCGC(cnpj))
        return recusa(QStringLiteral("C.N.P.J. inválido!"), CampoCliente::Cnpj);
    const QString cpf = ValorSemMascaraVazia(v.cpf).trimmed();
    if (!cpf.isEmpty() && cpf != ValorSemMascaraVazia(v.cpfCarregado).trimmed() && !TChecaCPF().ValidaCPF(cpf))
        return recusa(QStringLiteral("C.P.F. inválido!"), CampoCliente::Cpf);
    // A CPF already on file only adds a warning; the card can still be saved.
    if (ProcuraCPFCliente(cpf, exceto))
        r.avisos << QStringLiteral("C.P.F. já cadastrado!");
    // The link is searched only when the supplier differs from the loaded one; a linked client
    // refuses the card with its code and name.
    if (const auto outro = v.fornecedor != v.fornecedorCarregado ? ClienteLigadoAoFornecedor(v.fornecedor, exceto)
                                                                  : std::nullopt)
        return recusa(MensagemFornecedorVinculado(*outro), CampoCliente::Fornecedor);
    // Notices about the state registration go to a separate list and never refuse the card.
    if (const QString aviso = AvisoInscricaoCliente(v.inscricao, exceto); !aviso.isEmpty())
        r.avisosAtencao << aviso;
    return r;
}

// ---- Writing --------------------------------------------------------------------------

GravacaoCliente IncluiCliente(const FichaCliente& ficha, int codigoDigitado) {
    GravacaoCliente r;
    // Rejected before any grid check or semaphore; zero means the next free code is taken inside
    // the unit.
    if (codigoDigitado < 0) {
        r.resultado = ResultadoCliente::CodigoInvalido;
        return r;
    }
    // TbCli is always locked, together with the semaphores of the grids the card carries.
    TravasTabelas travas{QStringList{TbCli} + travasDasGrades(ficha.grades)};
    if (!prepara(ficha, travas, r))
        return r;
    try {
        db::WriteUnit unidade(DiretorioCentral);
        // The code, the internal code and the link are taken or checked again
        // inside the unit: no other station writes until it ends.
        if (codigoDigitado == 0) {
            r.codigo = int(unidade.nextNumber(TbCli, QStringLiteral("cod_cli")));
        } else {
            // Checked again inside the unit, since ValidaCliente ran before the unit existed;
            // returning here skips the commit.
            if (CodigoClienteExiste(codigoDigitado)) {
                r.resultado = ResultadoCliente::CodigoExiste;
                return r;
            }
            r.codigo = codigoDigitado;
        }
        QVariantMap campos = ficha.campos;
        // A blank internal code never counts as taken.
        if (CodigoInternoClienteExiste(campos.value(QStringLiteral("cdi_cli")).toString(), 0)) {
            r.resultado = ResultadoCliente::CodigoInternoExiste;
            return r;
        }
        // A new supplier replaces the link, so the typed link is checked only when no supplier is
        // created.
        if (!ficha.criaFornecedor &&
            ClienteLigadoAoFornecedor(campos.value(QStringLiteral("for_cli")).toInt(), 0).has_value()) {
            r.resultado = ResultadoCliente::FornecedorVinculado;
            return r;
        }
        if (ficha.criaFornecedor) {
            auto fornecedores = abre(QStringLiteral("TbFor"));
            // The supplier is written before the client, so its new code can fill for_cli.
            r.fornecedor = int(unidade.nextNumber(QStringLiteral("TbFor"), QStringLiteral("cod_for")));
            if (!fornecedores->append())
                throw db::Error(QStringLiteral("Inclusão recusada em TbFor"));
            fornecedores->field(QStringLiteral("cod_for")).setInteger(r.fornecedor);
            preencheFornecedor(*fornecedores, campos);
            if (!fornecedores->post())
                throw db::Error(QStringLiteral("Gravação recusada em TbFor"));
            campos[QStringLiteral("for_cli")] = r.fornecedor;
        }
        acrescentaEnderecoCompleto(campos, nullptr);
        // Whatever the card sends, lcu_cli and cct_cli start at zero and empty on inclusion.
        campos[QStringLiteral("lcu_cli")] = 0.0;
        campos[QStringLiteral("cct_cli")] = QString();
        auto clientes = abre(TbCli);
        if (!clientes->append())
            throw db::Error(QStringLiteral("Inclusão recusada em TbCli"));
        clientes->field(QStringLiteral("cod_cli")).setInteger(r.codigo);
        preencheCampos(*clientes, campos);
        clientes->field(QStringLiteral("ass_opr")).setInteger(0);
        if (!clientes->post())
            throw db::Error(QStringLiteral("Gravação recusada em TbCli"));
        // A TbCli2 row is written even when the card has no complement.
        gravaComplemento(r.codigo, ficha.complemento.value_or(QVariantMap()));
        for (const auto& [tipo, linhas] : ficha.grades)
            gravaGrade(unidade, tipo, linhas, r.codigo);
        unidade.commit();
        r.resultado = ResultadoCliente::Gravado;
    } catch (const std::exception& e) {
        MostraStatus(QString());
        r.resultado = ResultadoCliente::Falhou;
        r.erro = mensagemDe(e);
        // The supplier's code is dropped because its record was not committed.
        r.fornecedor = 0;
    }
    return r;
}

GravacaoCliente AlteraCliente(int codigo, const FichaCliente& ficha, qint64 linha) {
    GravacaoCliente r;
    r.codigo = codigo;
    TravasTabelas travas{QStringList{TbCli} + travasDasGrades(ficha.grades)};
    if (!prepara(ficha, travas, r))
        return r;
    try {
        db::WriteUnit unidade(DiretorioCentral);
        auto clientes = abre(TbCli);
        // An unknown code returns NaoEncontrado before the signature or any field is read.
        if (!clientes->locate(QStringLiteral("cod_cli"), {codigo})) {
            r.resultado = ResultadoCliente::NaoEncontrado;
            return r;
        }
        // Read inside the unit: a card another live station signed since
        // this one was loaded is not overwritten.
        QString recusa = RecusaDeGravacao(*clientes);
        if (recusa.isEmpty() && linha > 0)
            recusa = RecusaDoCartao(*clientes, QStringLiteral("cod_cli"), codigo, linha);
        if (!recusa.isEmpty()) {
            r.resultado = ResultadoCliente::Assinado;
            r.erro = recusa;
            return r;
        }
        QVariantMap campos = ficha.campos;
        // The internal code is checked only when the card sends it.
        if (campos.contains(QStringLiteral("cdi_cli")) &&
            CodigoInternoClienteExiste(campos.value(QStringLiteral("cdi_cli")).toString(), codigo)) {
            r.resultado = ResultadoCliente::CodigoInternoExiste;
            return r;
        }
        // A link already stored is not checked again: an old duplicate must
        // not block every other change of the client.
        const int fornecedor = campos.value(QStringLiteral("for_cli")).toInt();
        // A card without for_cli reads as 0, which never finds a linked client.
        if (fornecedor != int(clientes->field(QStringLiteral("for_cli")).asInteger()) &&
            ClienteLigadoAoFornecedor(fornecedor, codigo).has_value()) {
            r.resultado = ResultadoCliente::FornecedorVinculado;
            return r;
        }
        // Done before edit, so missing address parts are read from the stored values.
        acrescentaEnderecoCompleto(campos, clientes.get());
        // A refused edit returns RegistroOcupado, without throwing.
        if (clientes->edit() != db::EditResult::Granted) {
            r.resultado = ResultadoCliente::RegistroOcupado;
            return r;
        }
        preencheCampos(*clientes, campos);
        clientes->field(QStringLiteral("ass_opr")).setInteger(0); // the save gives the signature back
        if (!clientes->post())
            throw db::Error(QStringLiteral("Gravação recusada em TbCli"));
        // Unlike inclusion, the complement is written only when the card brings one.
        if (ficha.complemento)
            gravaComplemento(codigo, *ficha.complemento);
        for (const auto& [tipo, linhas] : ficha.grades) {
            // The card's own loaded numbers are used when it has them; otherwise the grid is
            // loaded again to learn them. Old rows go before the new ones are appended with fresh
            // numbers.
            const auto carregados = ficha.carregados.find(tipo);
            excluiGrade(tipo, codigo,
                        carregados != ficha.carregados.end() ? carregados->second
                                                             : RegistrosCarregados(CarregaGrade(tipo, codigo)));
            gravaGrade(unidade, tipo, linhas, codigo);
        }
        unidade.commit();
        r.resultado = ResultadoCliente::Gravado;
    } catch (const std::exception& e) {
        MostraStatus(QString());
        r.resultado = ResultadoCliente::Falhou;
        r.erro = mensagemDe(e);
    }
    return r;
}

GravacaoCliente ExcluiCliente(int codigo, const QList<GradeCliente>& grades) {
    GravacaoCliente r;
    r.codigo = codigo;
    // Item rows of any item go with the client: a later client given the
    // same code must not inherit them.
    QList<GradeCliente> apagadas = grades;
    // Products is always added, so its semaphore and rows are included even when the caller did
    // not list it.
    if (!apagadas.contains(GradeCliente::Produtos))
        apagadas << GradeCliente::Produtos;
    TravasTabelas travas{QStringList{TbCli} + travasDasGrades(apagadas)};
    // Deletion checks no grids; only the semaphores stand between the request and the unit.
    if (!travas.toma()) {
        r.resultado = ResultadoCliente::TravaRecusada;
        return r;
    }
    try {
        db::WriteUnit unidade(DiretorioCentral);
        if (!CodigoClienteExiste(codigo)) {
            r.resultado = ResultadoCliente::NaoEncontrado;
            return r;
        }
        // Every grid in the list is emptied with excluiTodasDaGrade, whatever the card had loaded.
        for (GradeCliente tipo : apagadas)
            if (tipo != GradeCliente::Servicos) // the same table as the products
                excluiTodasDaGrade(tipo, codigo);
        db::Query complemento = consulta(QStringLiteral("DELETE FROM TbCli2 WHERE Cod_cli = :C"));
        complemento.setParam(QStringLiteral("C"), codigo);
        complemento.exec();
        auto clientes = abre(TbCli);
        // A record missing at this point or a refused remove both give RegistroOcupado, and the
        // commit is skipped.
        if (!clientes->locate(QStringLiteral("cod_cli"), {codigo}) ||
            clientes->remove() != db::EditResult::Granted) {
            r.resultado = ResultadoCliente::RegistroOcupado;
            return r;
        }
        unidade.commit();
        r.resultado = ResultadoCliente::Gravado;
    } catch (const std::exception& e) {
        // The status line is not cleared here, because deletion never shows one.
        r.resultado = ResultadoCliente::Falhou;
        r.erro = mensagemDe(e);
    }
    return r;
}

bool AcrescentaSituacaoCliente(const QString& letra) {
    const QString l = letra.trimmed().toUpper();
    // A blank letter counts as done, and nothing is written.
    if (l.isEmpty())
        return true;
    const auto existe = [&] {
        db::Query q = consulta(
            QStringLiteral("SELECT COUNT(*) N FROM TbSitua WHERE Nom_Situa = :L AND Tip_Situa = :T"));
        q.setParam(QStringLiteral("L"), l);
        q.setParam(QStringLiteral("T"), QStringLiteral("C"));
        q.open();
        return q.field(0).asInteger() > 0;
    };
    // The first check runs without a semaphore, so a letter already known costs no lock.
    if (existe())
        return true;
    TravasTabelas travas{{QStringLiteral("TbSitua")}};
    // A refused semaphore reports failure to the caller.
    if (!travas.toma())
        return false;
    db::WriteUnit unidade(DiretorioCentral);
    // Checked again under the semaphore and unit, since another station may have added the letter
    // between the two checks.
    if (existe())
        return true;
    auto t = abre(QStringLiteral("TbSitua"));
    // The code comes from the table's sequence; the letter is stored trimmed and in capitals, with
    // type "C".
    const qint64 codigo = unidade.nextNumber(QStringLiteral("TbSitua"), QStringLiteral("Cod_Situa"));
    if (!t->append())
        return false;
    t->field(QStringLiteral("Cod_Situa")).setInteger(codigo);
    t->field(QStringLiteral("Nom_Situa")).setString(l);
    t->field(QStringLiteral("Tip_Situa")).setString(QStringLiteral("C"));
    t->post();
    unidade.commit();
    return true;
}
