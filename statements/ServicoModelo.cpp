/*
 * Reads and changes one statement model held in two company-folder tables, one for lines and one
 * for links, plus a chart table in the central folder; each read opens its own query. Nothing is
 * cached, so Codigos, Linha, Arvore, GradeDaLinha and the cycle check each reload the lines and
 * links on every call. Every change ends in gravaNumaUnidade, which takes the kind's two locks,
 * opens a write unit, runs the change's lambda and commits only when that lambda answers true.
 * Grava runs its model checks once before the signature question and again inside the unit, and
 * Exclui collects the subtree again inside the unit. The caller gets a ResultadoModelo with the
 * outcome, the card field to focus and the counts of deleted rows.
 */
#include "statements/ServicoModelo.h"

#include "core/Acesso.h"
#include "core/Assinaturas.h"
#include "core/CodigosConta.h"
#include "core/Contexto.h"
#include "core/Procura.h"
#include "core/Semaforo.h"
#include "core/TabEmpresa.h"
#include "libs/vispo/Vispo.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/db/WriteUnit.h"
#include "platform/messages/Messages.h"

#include <QSet>

namespace {

// Writes a flag as the "S"/"N" text the line table keeps; Linhas reads back only an exact "S" as
// true.
QString sn(bool marcado) {
    return marcado ? QStringLiteral("S") : QStringLiteral("N");
}

// The kind's two semaphore names, given back however the change ends.
ResultadoModelo recusa(CampoFicha campo = CampoFicha::Nenhum) {
    // A default ResultadoModelo is already Recusado with zero counts, so only the field to focus
    // needs setting.
    ResultadoModelo r;
    r.campo = campo;
    return r;
}

// A refusal of a rule that reads the model: its message (none for a line
// that is gone) and the card's field to focus.
struct Recusa {
    QString mensagem;
    CampoFicha campo;
};

// Shown once the change has let go of the semaphore names and the unit.
ResultadoModelo recusaComAviso(const Recusa& recusada) {
    // An empty message refuses without any warning; Grava uses this when the line being altered no
    // longer exists.
    if (!recusada.mensagem.isEmpty())
        msg::warning(recusada.mensagem);
    return recusa(recusada.campo);
}

// The exception is reported under the step's text, the state becomes Falhou, and the focus field
// stays Nenhum.
ResultadoModelo falha(const QString& passo, const std::exception& e) {
    TrataErro(passo, e);
    ResultadoModelo r;
    r.estado = ResultadoModelo::Falhou;
    return r;
}

} // namespace

// Only a pointer to `modelo` is kept, so the TipoModelo must outlive the service.
ServicoModelo::ServicoModelo(const TipoModelo& modelo, const QString& pastaEmpresa, const QString& pastaCentral,
                             const ArquivosModelo& arquivos)
    : modelo_(&modelo), pastaEmpresa_(pastaEmpresa), pastaCentral_(pastaCentral), arquivos_(arquivos) {}

ServicoModelo ServicoModelo::DaEmpresa(const TipoModelo& modelo) {
    return ServicoModelo(modelo, DiretorioEmpresa, DiretorioCentral,
                         ArquivosDoModelo(modelo, ConfiguracaoNoTbEmp().codifica()));
}

// ---- Reading ---------------------------------------------------------------------

QList<LinhaModelo> ServicoModelo::Linhas() const {
    const TipoModelo& m = *modelo_;
    db::Query q;
    q.setDatabaseName(pastaEmpresa_);
    // The column names come from the model's campoLinha, so one statement serves every kind; the
    // code order set here is also the order of Codigos.
    q.setSql(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(arquivos_.linhas, m.campoLinha("COD")));
    q.open();
    QList<LinhaModelo> linhas;
    for (q.first(); !q.eof(); q.next()) {
        LinhaModelo l;
        l.codigo = q.field(m.campoLinha("COD")).asString();
        l.descricao = q.field(m.campoLinha("DES")).asString();
        // The origin is stored as text, so it is trimmed before toInt; text that does not parse
        // gives 0.
        l.origem = q.field(m.campoLinha("ORG")).asString().trimmed().toInt();
        // The balance flags and the title flag are read only for kinds that have those columns;
        // for other kinds they keep LinhaModelo's defaults.
        if (m.saldoAnterior) {
            l.saldoAnterior = q.field(m.campoLinha("SPA")).asString() == QLatin1String("S");
            l.soEncerramento = q.field(m.campoLinha("ENC")).asString() == QLatin1String("S");
        }
        if (m.marcaTitulo)
            l.titulo = q.field(m.campoLinha("tit")).asString() == QLatin1String("S");
        linhas << l;
    }
    return linhas;
}

QStringList ServicoModelo::Codigos() const {
    QStringList codigos;
    for (const LinhaModelo& l : Linhas())
        codigos << l.codigo;
    return codigos;
}

// A linear search over a full reload; a code that is not stored gives nullopt.
std::optional<LinhaModelo> ServicoModelo::Linha(const QString& codigo) const {
    for (const LinhaModelo& l : Linhas())
        if (l.codigo == codigo)
            return l;
    return std::nullopt;
}

bool ServicoModelo::TemLinhas() const {
    return temLinhasEm(arquivos_.linhas);
}

bool ServicoModelo::TemVinculos() const {
    return temLinhasEm(arquivos_.vinculos);
}

bool ServicoModelo::temLinhasEm(const QString& tabela) const {
    db::Query q;
    q.setDatabaseName(pastaEmpresa_);
    q.setSql(QStringLiteral("SELECT COUNT(*) N FROM %1").arg(tabela));
    q.open();
    // COUNT is aliased as N so that the field can be read by name.
    return q.field("N").asInteger() > 0;
}

QList<VinculoModelo> ServicoModelo::Vinculos() const {
    const TipoModelo& m = *modelo_;
    db::Query q;
    q.setDatabaseName(pastaEmpresa_);
    q.setSql(QStringLiteral("SELECT %2, %3 FROM %1 ORDER BY %2, %3")
                 .arg(arquivos_.vinculos, m.campoVinculo("COD"), m.campoVinculo("VIN")));
    q.open();
    QList<VinculoModelo> vinculos;
    for (q.first(); !q.eof(); q.next())
        vinculos << VinculoModelo{q.field(0).asString(), q.field(1).asString()};
    return vinculos;
}

QStringList ServicoModelo::VinculosDaLinha(const QString& codigo) const {
    const TipoModelo& m = *modelo_;
    db::Query q;
    q.setDatabaseName(pastaEmpresa_);
    q.setSql(QStringLiteral("SELECT %3 FROM %1 WHERE %2 = :COD ORDER BY %3")
                 .arg(arquivos_.vinculos, m.campoVinculo("COD"), m.campoVinculo("VIN")));
    q.setParam(QStringLiteral("COD"), codigo);
    q.open();
    QStringList itens;
    for (q.first(); !q.eof(); q.next())
        itens << q.field(0).asString();
    return itens;
}

QHash<QString, QString> ServicoModelo::Contas() const {
    db::Query q;
    q.setDatabaseName(pastaCentral_);
    // Accounts are read from the central folder and keyed by cde_pla; if a key repeats,
    // QHash::insert keeps the last row read.
    q.setSql(QStringLiteral("SELECT cde_pla, nom_pla FROM %1").arg(arquivos_.plano));
    q.open();
    QHash<QString, QString> contas;
    for (q.first(); !q.eof(); q.next())
        contas.insert(q.field(0).asString(), q.field(1).asString());
    return contas;
}

QList<NoArvore> ServicoModelo::Arvore() const {
    // Each build makes three full reads: lines, links and accounts.
    return MontaArvore(Linhas(), Vinculos(), Contas());
}

GradeVinculos ServicoModelo::GradeDaLinha(const LinhaModelo& linha) const {
    GradeVinculos grade;
    // Only the two origins that have links get rows; any other origin gives an empty grid.
    if (linha.origem != OrigemPlano && linha.origem != OrigemDemonstrativo)
        return grade;
    QHash<QString, QString> nomes;
    // Names come from the chart for origin Plano and from the model's own lines for origin
    // Demonstrativo.
    if (linha.origem == OrigemPlano) {
        nomes = Contas();
    } else {
        for (const LinhaModelo& l : Linhas())
            nomes.insert(l.codigo, l.descricao);
    }
    QList<ItemGrade> itens;
    for (const QString& item : VinculosDaLinha(linha.codigo)) {
        const auto nome = nomes.constFind(item);
        // A link whose item has no name gets a blank ItemGrade, so the grid keeps one row per
        // stored link in link order.
        itens << (nome == nomes.constEnd() ? ItemGrade{} : ItemGrade{item, *nome});
    }
    grade.define(itens);
    return grade;
}

bool ServicoModelo::PermiteAcesso(int operacao) const {
    return VerificaAcesso(operacao, modelo_->modulo);
}

bool ServicoModelo::abreLinhas(db::Table& t) const {
    t.setDatabaseName(pastaEmpresa_);
    t.setTableName(arquivos_.linhas);
    t.open();
    // The code index lets findKey in verificaAssinaturas look up lines by code. This function
    // always answers true.
    t.setIndexFieldNames(modelo_->campoLinha("COD"));
    return true;
}

int ServicoModelo::verificaAssinaturas(const QStringList& codigos, int modo) const {
    db::Table t;
    abreLinhas(t);
    for (const QString& codigo : codigos) {
        // Codes that are no longer stored are skipped without asking.
        if (!t.findKey({codigo}))
            continue;
        const int resposta = VerificaAssinatura(t, modo);
        // The first answer that is not free stops the loop and is handed back, so later lines are
        // not asked.
        if (resposta != AssinaturaLivre)
            return resposta;
        // In deletion mode each line's signature is released as soon as it answers free.
        if (modo == AssinaturaExclusao)
            LiberaAssinatura(t);
    }
    return AssinaturaLivre;
}

bool ServicoModelo::formaCiclo(const QString& codigo, const QStringList& chaves, QString& ciclo) const {
    // The graph holds only lines of origin Demonstrativo other than the one being stored, so that
    // line's old links play no part; its new keys become the starting points below.
    QHash<QString, QStringList> arestas;
    QSet<QString> deLinhas;
    for (const LinhaModelo& l : Linhas())
        if (l.origem == OrigemDemonstrativo && l.codigo != codigo)
            deLinhas.insert(l.codigo);
    for (const VinculoModelo& v : Vinculos())
        if (deLinhas.contains(v.linha))
            arestas[v.linha] << v.item;
    // A depth-first walk from each new key; reaching `codigo` means the line would draw on itself.
    // Example: storing A with key B, where B links C and C links A, visits B, then C, then A, so
    // `ciclo` becomes "B".
    for (const QString& inicio : chaves) {
        QSet<QString> vistos;
        QStringList pendentes{inicio};
        while (!pendentes.isEmpty()) {
            const QString atual = pendentes.takeLast();
            if (atual == codigo) {
                ciclo = inicio;
                return true;
            }
            // `vistos` is kept per starting key, so loops among other lines end the walk instead
            // of repeating it.
            if (vistos.contains(atual))
                continue;
            vistos.insert(atual);
            pendentes << arestas.value(atual);
        }
    }
    return false;
}

// ---- Changes ---------------------------------------------------------------------

ResultadoModelo ServicoModelo::Grava(QChar modo, const LinhaModelo& linhaDaFicha, const QStringList& chaves) {
    const TipoModelo& m = *modelo_;
    LinhaModelo linha = linhaDaFicha;
    // The description is trimmed, upper-cased and cut to the model's width before the empty check,
    // so a description of only blanks is refused.
    linha.descricao = linha.descricao.trimmed().toUpper().left(m.larguraDescricao);
    linha.codigo = CodigoDigitado(linha.codigo.trimmed());
    const bool comVinculos = linha.origem == OrigemPlano || linha.origem == OrigemDemonstrativo;
    // Links are gathered only for origins Plano and Demonstrativo; for any other origin the list
    // stays empty, and the rewrite below then leaves the line with no links.
    const QStringList vinculos = comVinculos ? VinculosParaGravar(linha.codigo, chaves) : QStringList();

    if (linha.descricao.isEmpty()) {
        msg::warning(QStringLiteral("Preencha a descrição!"));
        return recusa(CampoFicha::Descricao);
    }
    if (comVinculos && vinculos.isEmpty()) {
        msg::warning(QStringLiteral("Informe os vínculos com o ") + TextoOrigem(linha.origem));
        return recusa(CampoFicha::Grade);
    }
    const bool inclusao = modo == u'i';
    // The checks that read the model: asked first, so the operator hears of a
    // refusal before any question, and asked again inside the write unit,
    // where no other station can change the model in between.
    ValidacaoCodigo v;
    // `v` is captured by reference, so after the unit it holds the result of the last ValidaCodigo
    // call, from which topo and codigoPai are copied.
    const auto confere = [&]() -> std::optional<Recusa> {
        const QStringList codigos = Codigos();
        v = ValidaCodigo(linha.codigo, m, [&codigos](const QString& c) { return codigos.contains(c); });
        if (!v.aceito)
            return Recusa{v.mensagem, CampoFicha::Codigo};
        // An insertion is refused when its code is already stored, and an alteration when its code
        // has disappeared.
        if (inclusao && codigos.contains(linha.codigo))
            return Recusa{m.sigla + QStringLiteral(" já existente!"), CampoFicha::Codigo};
        if (!inclusao && !codigos.contains(linha.codigo))
            return Recusa{{}, CampoFicha::Nenhum}; // the line altered is gone
        QString ciclo;
        // The cycle check runs only for origin Demonstrativo, because only such lines link to
        // other lines.
        if (linha.origem == OrigemDemonstrativo && formaCiclo(linha.codigo, vinculos, ciclo))
            return Recusa{QStringLiteral("Vínculo circular: o item %1 do %2 já depende deste item!").arg(ciclo, m.sigla),
                          CampoFicha::Grade};
        return std::nullopt;
    };
    if (const std::optional<Recusa> antes = confere())
        return recusaComAviso(*antes);
    if (!inclusao) {
        // The signature is asked only after the model checks pass; Recarrega hands control back to
        // the window so it can reload the line and start again.
        const int resposta = verificaAssinaturas({linha.codigo}, AssinaturaAlteracao);
        if (resposta == AssinaturaRecarrega) {
            ResultadoModelo r;
            r.estado = ResultadoModelo::Recarrega;
            return r;
        }
        if (resposta != AssinaturaLivre)
            return recusa();
    }

    std::optional<Recusa> dentro;
    ResultadoModelo r = gravaNumaUnidade(QStringLiteral("Erro na gravação do item do ") + m.sigla + u'!',
                                         [&](db::Query& q, ResultadoModelo&) {
        // This is the second run of the checks, made under the locks. A refusal is saved in
        // `dentro` and false aborts the unit with nothing written; its message is shown only after
        // gravaNumaUnidade has returned.
        if ((dentro = confere()))
            return false;
        QStringList campos{m.campoLinha("DES"), m.campoLinha("ORG")};
        QVariantList valores{linha.descricao, QString::number(linha.origem)};
        if (m.saldoAnterior) {
            campos << m.campoLinha("SPA") << m.campoLinha("ENC");
            // ENC is written as "S" only when SPA is also set, matching how the card hides that
            // box.
            valores << sn(linha.saldoAnterior) << sn(linha.saldoAnterior && linha.soEncerramento);
        }
        if (m.marcaTitulo) {
            campos << m.campoLinha("tit");
            valores << sn(linha.titulo);
        }
        // Placeholders are numbered to match `campos`. Example: with both balance flags and the
        // title, campos has 5 names and the insert uses :P0 to :P4. ASS_OPR is set to 0 on both
        // insert and update.
        if (inclusao) {
            QStringList parametros;
            for (int i = 0; i < campos.size(); ++i)
                parametros << QStringLiteral(":P%1").arg(i);
            q.setSql(QStringLiteral("INSERT INTO %1 (%2, %3, ASS_OPR) VALUES (:COD, %4, 0)")
                         .arg(arquivos_.linhas, m.campoLinha("COD"), campos.join(QStringLiteral(", ")),
                              parametros.join(QStringLiteral(", "))));
        } else {
            QStringList atribuicoes;
            for (int i = 0; i < campos.size(); ++i)
                atribuicoes << campos[i] + QStringLiteral(" = :P%1").arg(i);
            q.setSql(QStringLiteral("UPDATE %1 SET %2, ASS_OPR = 0 WHERE %3 = :COD")
                         .arg(arquivos_.linhas, atribuicoes.join(QStringLiteral(", ")), m.campoLinha("COD")));
        }
        // Parameters are bound after setSql, and they are bound again whenever the statement
        // changes.
        q.setParam(QStringLiteral("COD"), linha.codigo);
        for (int i = 0; i < valores.size(); ++i)
            q.setParam(QStringLiteral("P%1").arg(i), valores[i]);
        q.exec();

        // The line's links are replaced in the same unit.
        q.setSql(QStringLiteral("DELETE FROM %1 WHERE %2 = :COD").arg(arquivos_.vinculos, m.campoVinculo("COD")));
        q.setParam(QStringLiteral("COD"), linha.codigo);
        q.exec();
        q.setSql(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (:COD, :VIN)")
                     .arg(arquivos_.vinculos, m.campoVinculo("COD"), m.campoVinculo("VIN")));
        for (const QString& item : vinculos) {
            // Both parameters are set again on each pass, before each exec.
            q.setParam(QStringLiteral("COD"), linha.codigo);
            q.setParam(QStringLiteral("VIN"), item);
            q.exec();
        }
        return true;
    });
    // A refusal found inside the unit overrides the Recusado result that gravaNumaUnidade
    // returned.
    if (dentro)
        return recusaComAviso(*dentro);
    r.topo = v.topo;
    r.codigoPai = v.codigoPai;
    return r;
}

ResultadoModelo ServicoModelo::Exclui(const QString& codigo) {
    const TipoModelo& m = *modelo_;
    // Deletion right first, then the empty-model warning, then the subtree.
    if (!PermiteAcesso(Exclusao))
        return recusa();
    if (!TemLinhas()) {
        msg::warning(QStringLiteral("Não há %1 para excluir!").arg(m.sigla));
        return recusa();
    }
    // The subtree is every stored code that NaSubarvore places under the prefix of `codigo`.
    const QString prefixo = PrefixoSubarvore(codigo);
    QStringList subarvore;
    for (const QString& c : Codigos())
        if (NaSubarvore(prefixo, c))
            subarvore << c;
    // An empty subtree, for example when `codigo` is no longer stored, refuses without a message.
    if (subarvore.isEmpty())
        return recusa();
    // Recarrega keeps its meaning so that the window can start the deletion again; any other
    // answer that is not free becomes Recusado.
    auto parou = [](int resposta) {
        ResultadoModelo r;
        r.estado = resposta == AssinaturaRecarrega ? ResultadoModelo::Recarrega : ResultadoModelo::Recusado;
        return r;
    };
    // Signatures are checked in deletion mode before the question and in
    // AssinaturaExclusaoAposAlterar mode after it, because the operator may take time to answer.
    if (const int resposta = verificaAssinaturas(subarvore, AssinaturaExclusao); resposta != AssinaturaLivre)
        return parou(resposta);
    if (!msg::askDeletion(QStringLiteral("Deseja realmente excluir este item do %1?").arg(m.sigla)))
        return recusa();
    if (const int resposta = verificaAssinaturas(subarvore, AssinaturaExclusaoAposAlterar);
        resposta != AssinaturaLivre)
        return parou(resposta);

    return gravaNumaUnidade(QStringLiteral("Erro na exclusão de registro!"), [&](db::Query& q, ResultadoModelo& r) {
        // The subtree as it stands now: a line added under it by another
        // station while the question was open goes with it.
        subarvore.clear();
        for (const QString& c : Codigos())
            if (NaSubarvore(prefixo, c))
                subarvore << c;
        for (const QString& c : subarvore) {
            q.setSql(QStringLiteral("DELETE FROM %1 WHERE %2 = :COD").arg(arquivos_.linhas, m.campoLinha("COD")));
            q.setParam(QStringLiteral("COD"), c);
            // The results of exec are added up per code, so r.linhas and r.vinculos count the
            // whole subtree.
            r.linhas += q.exec();
            q.setSql(
                QStringLiteral("DELETE FROM %1 WHERE %2 = :COD").arg(arquivos_.vinculos, m.campoVinculo("COD")));
            q.setParam(QStringLiteral("COD"), c);
            r.vinculos += q.exec();
        }
        return true;
    });
}

ResultadoModelo ServicoModelo::Limpa(const QString& codigo) {
    const TipoModelo& m = *modelo_;
    if (!PermiteAcesso(Exclusao))
        return recusa();
    // The refusal is shown when the line has no link rows at all.
    if (VinculosDaLinha(codigo).isEmpty()) {
        msg::warning(QStringLiteral("Não existe vínculos para limpar!"));
        return recusa();
    }
    if (!msg::askDeletion(QStringLiteral("Deseja realmente limpar o(s) vínculos?")))
        return recusa();
    return gravaNumaUnidade(QStringLiteral("Não foi possível excluir o item!"), [&](db::Query& q, ResultadoModelo& r) {
        q.setSql(QStringLiteral("DELETE FROM %1 WHERE %2 = :COD").arg(arquivos_.vinculos, m.campoVinculo("COD")));
        q.setParam(QStringLiteral("COD"), codigo);
        // The result of exec becomes the count of link rows deleted.
        r.vinculos = q.exec();
        return true;
    });
}

ResultadoModelo ServicoModelo::ExcluiVinculo(const QString& codigo, const QString& item) {
    const TipoModelo& m = *modelo_;
    if (!PermiteAcesso(Exclusao))
        return recusa();
    // The pair must exist as it stands now; otherwise the refusal uses the same text as Limpa.
    if (!VinculosDaLinha(codigo).contains(item)) {
        msg::warning(QStringLiteral("Não existe vínculos para limpar!"));
        return recusa();
    }
    if (!msg::askDeletion(QStringLiteral("Deseja realmente excluir o vínculo?")))
        return recusa();
    return gravaNumaUnidade(QStringLiteral("Não foi possível excluir o item!"), [&](db::Query& q, ResultadoModelo& r) {
        q.setSql(QStringLiteral("DELETE FROM %1 WHERE %2 = :COD AND %3 = :VIN")
                     .arg(arquivos_.vinculos, m.campoVinculo("COD"), m.campoVinculo("VIN")));
        q.setParam(QStringLiteral("COD"), codigo);
        q.setParam(QStringLiteral("VIN"), item);
        r.vinculos = q.exec();
        return true;
    });
}

ResultadoModelo ServicoModelo::LimpaTudo() {
    const TipoModelo& m = *modelo_;
    if (!PermiteAcesso(Exclusao))
        return recusa();
    if (!TemLinhas()) {
        msg::warning(QStringLiteral("Não existe item para ser limpado!"));
        return recusa();
    }
    if (!msg::askDeletion(QStringLiteral("Deseja realmente limpar o %1?").arg(m.sigla)))
        return recusa();
    return gravaNumaUnidade(QStringLiteral("Não foi possível excluir o item!"), [&](db::Query& q, ResultadoModelo& r) {
        // Lines and links are emptied in the same unit, so either both tables are cleared or
        // neither is.
        q.setSql(QStringLiteral("DELETE FROM %1").arg(arquivos_.linhas));
        r.linhas = q.exec();
        q.setSql(QStringLiteral("DELETE FROM %1").arg(arquivos_.vinculos));
        r.vinculos = q.exec();
        return true;
    });
}

ResultadoModelo ServicoModelo::gravaNumaUnidade(const QString& passo,
                                                const std::function<bool(db::Query&, ResultadoModelo&)>& escreve) {
    // Both semaphore names are held by this local object for the whole call, up to every return
    // below; a refused lock returns Recusado before the write unit is opened.
    TravasTabelas trava({modelo_->travaLinhas, modelo_->travaVinculos});
    if (!trava.toma())
        return recusa();
    ResultadoModelo r;
    try {
        // The unit is opened inside the try; a return before commit, whether by refusal or by
        // exception, leaves it uncommitted.
        db::WriteUnit unidade(pastaEmpresa_);
        db::Query q;
        q.setDatabaseName(pastaEmpresa_);
        // The lambda writes through a query on the company folder and fills the counts in `r`.
        if (!escreve(q, r))
            return recusa();
        unidade.commit();
    } catch (const std::exception& e) {
        return falha(passo, e);
    }
    // Feito is set only after commit has returned without throwing.
    r.estado = ResultadoModelo::Feito;
    return r;
}

bool ServicoModelo::SelecionaVinculos(int origem, const QString& codigoCartao, GradeVinculos& grade) const {
    const TipoModelo& m = *modelo_;
    if (origem != OrigemPlano && origem != OrigemDemonstrativo)
        return false;
    QStringList chaves;
    QHash<QString, QString> nomes;
    db::Table t;
    if (origem == OrigemPlano) {
        t.setDatabaseName(pastaCentral_);
        t.setTableName(arquivos_.plano);
        t.open();
        t.setIndexFieldNames(QStringLiteral("cde_pla"));
        // A multi-selection picker over the chart that collects cde_pla values into `chaves`.
        SelecionaRegistros(QStringLiteral("Seleção de Contas Fiscais"), t,
                           {QStringLiteral("cdr_pla"), QStringLiteral("cde_pla"), QStringLiteral("nom_pla")},
                           {QStringLiteral("Reduzido"), QStringLiteral("Estrutura"), QStringLiteral("Descrição")},
                           true, chaves, QStringLiteral("cde_pla"));
        // Names are loaded only when something was picked.
        if (!chaves.isEmpty())
            nomes = Contas();
    } else {
        abreLinhas(t);
        // For origin Demonstrativo, the picker lists the model's own lines by code and
        // description.
        SelecionaRegistros(m.tituloSeletor, t, {m.campoLinha("COD"), m.campoLinha("DES")},
                           {QStringLiteral("Código"), QStringLiteral("Descrição")}, true, chaves,
                           m.campoLinha("COD"));
        if (!chaves.isEmpty())
            for (const LinhaModelo& l : Linhas())
                nomes.insert(l.codigo, l.descricao);
    }
    if (chaves.isEmpty())
        return false;
    QList<ItemGrade> escolhidos;
    for (const QString& chave : chaves)
        if (nomes.contains(chave))
            escolhidos << ItemGrade{chave, nomes.value(chave)};
    // The items are appended to what the grid already holds, and then pruned: chart accounts by
    // podaContas, lines by the model's rule and the card's code.
    grade.acrescenta(escolhidos);
    if (origem == OrigemPlano)
        grade.podaContas();
    else
        grade.podaLinhas(m.poda, codigoCartao);
    return true;
}
