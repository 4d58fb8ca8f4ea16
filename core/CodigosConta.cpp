/*
 * Parses, checks and formats structural account codes, whose levels are split by '.' or '-', and
 * formats reduced codes with a check digit. SeparaNiveis underlies the level tests
 * (QuantidadeNiveis, ContaSintetica, ContaDoGrupo), and CodigoNoNivel builds a code's parent at a
 * given level. ValidaCodigoEstrutural normalizes a typed code and then asks a FonteContas whether
 * each parent exists and whether the code is still free. The FonteContas reads the working
 * company's configuration and open chart tables unless another one was put in place with
 * InstalaFonteContas.
 */
#include "core/CodigosConta.h"

#include "core/SelecaoEmpresa.h"
#include "core/Semaforo.h"
#include "core/TabEmpresa.h"
#include "core/TabPadroes.h"
#include "libs/vispo/Vispo.h"
#include "platform/messages/Messages.h"

namespace {

// The program's own source: the working company's row of the system data
// module and the chart components of the company data module.
class FonteDosModulos : public FonteContas {
public:
    // An empty configuration when no company is chosen (code 0); the callers then read every
    // position of it as empty.
    QString configuracaoEmpresa() override {
        const DadosEmpresa& empresa = EmpresaDeTrabalho();
        return empresa.codigo == 0 ? QString() : empresa.configuracao.codifica();
    }
    void preparaPlano(const QString& tabela) override {
        db::Table& t = plano(tabela);
        // A save step may call with the chart in insert or edit state: the
        // row being written must not be disturbed, and the search below
        // reads the stored rows anyway.
        if (t.state() == db::State::Browse) {
            t.refresh();
            t.setIndexFieldNames(QStringLiteral("cde_pla"));
        }
    }
    // The lookup returns cde_pla itself, so a null result means no row has that code.
    bool contaExiste(const QString& tabela, const QString& codigo) override {
        const QString campo = QStringLiteral("cde_pla");
        return !plano(tabela).lookup(campo, {codigo}, campo).isNull();
    }

private:
    // Throws db::Error when the company module is absent or the chart is missing or closed, rather
    // than returning a table that cannot be searched.
    static db::Table& plano(const QString& tabela) {
        db::Table* t = TabEmpresa ? TabEmpresa->componente(tabela) : nullptr;
        if (!t || !t->isOpen())
            throw db::Error(QStringLiteral("Tabela %1 não está aberta").arg(tabela));
        return *t;
    }
};

// Stored as given and never deleted here; while it is null, fonte() falls back to the module
// source.
FonteContas* fonteInstalada = nullptr;

bool ehSeparador(QChar c) {
    return c == u'.' || c == u'-';
}

FonteContas& fonte() {
    static FonteDosModulos modulos;
    return fonteInstalada ? *fonteInstalada : modulos;
}

} // namespace

// Spaces count as '0' within a level, so "1. 2" gives levels "1" and "02". An empty code still
// yields one empty level (quantidade 1).
Niveis SeparaNiveis(const QString& codigo) {
    Niveis n;
    int atual = 0;
    for (QChar c : codigo) {
        if (ehSeparador(c)) {
            // Stops before nivel[MaximoNiveis]; whatever follows the last separator that fits is
            // dropped.
            if (atual + 1 >= MaximoNiveis) {
                // A code with more levels than a code may have: keep what fits.
                n.excedeu = true;
                break;
            }
            ++atual;
        } else if (c == u' ') {
            n.nivel[atual] += u'0';
        } else {
            n.nivel[atual] += c;
        }
    }
    n.quantidade = atual + 1;
    return n;
}

// Digits only, with at least one of them not zero: "00" and "" are false, "01" is true, and "0a"
// is false.
bool NivelAcimaDeZero(const QString& textoNivel) {
    if (textoNivel.isEmpty())
        return false;
    bool acima = false;
    for (QChar c : textoNivel) {
        if (c < u'0' || c > u'9')
            return false;
        if (c != u'0')
            acima = true;
    }
    return acima;
}

// Counts only the leading nonzero levels, so "1.00.3" has 1 level, not 3.
int QuantidadeNiveis(const QString& codigo) {
    const Niveis n = SeparaNiveis(codigo);
    int q = 0;
    while (q < n.quantidade && NivelAcimaDeZero(n.nivel[q]))
        ++q;
    return q;
}

// With completa, "1.02.3" at level 2 gives "1.02.0", and at level 1 gives "1.00.0". Every position
// after the kept levels becomes '0', and the separators stay. Without completa, the same level-2
// call gives "1.02", because the trailing separator is chopped.
QString CodigoNoNivel(const QString& codigo, int nivel, bool completa) {
    if (codigo.trimmed().isEmpty())
        return {};
    // A code that already has exactly that many levels is returned unchanged, even with completa.
    if (SeparaNiveis(codigo).quantidade == nivel)
        return codigo;

    QString resultado;
    QString resto = codigo;
    // Each pass moves the text up to and including the next '.', or, when there is none, the next
    // '-'. Once no separator is left, the remaining passes add nothing.
    for (int i = 0; i < nivel; ++i) {
        int p = resto.indexOf(u'.');
        if (p < 0)
            p = resto.indexOf(u'-');
        if (p < 0)
            continue;
        resultado += resto.left(p + 1);
        resto = resto.mid(p + 1);
    }
    if (completa) {
        for (qsizetype i = resultado.size(); i < codigo.size(); ++i) {
            const QChar c = codigo[i];
            resultado += (c == u' ' || (c >= u'1' && c <= u'9')) ? QChar(u'0') : c;
        }
    } else if (!resultado.isEmpty() && ehSeparador(resultado.back())) {
        resultado.chop(1);
    }
    return resultado;
}

// Synthetic means the last level is zero: "1.02.000" is synthetic, while "1.02.003" takes entries.
bool ContaSintetica(const QString& codigo) {
    const Niveis n = SeparaNiveis(codigo);
    if (n.excedeu)
        return true; // not a code of any mask: never takes entries
    return !NivelAcimaDeZero(n.nivel[n.quantidade - 1]);
}

// True only when the first niveisGrupo levels of conta match the group's text and the two counts
// of nonzero leading levels differ.
bool ContaDoGrupo(const QString& grupo, const QString& conta) {
    const int niveisGrupo = QuantidadeNiveis(grupo);
    if (niveisGrupo == QuantidadeNiveis(conta))
        return false;
    const Niveis g = SeparaNiveis(grupo);
    const Niveis a = SeparaNiveis(conta);
    for (int i = 0; i < niveisGrupo; ++i)
        if (g.nivel[i] != a.nivel[i])
            return false;
    return true;
}

// Only '9' and separators are allowed. "99.999-9" passes, while "99-9.9" (a '.' after the '-'),
// "9..9", "9-" and ".9" all fail.
bool ValidaMascara(const QString& mascara) {
    if (mascara.trimmed().isEmpty())
        return false;
    // Codes under the mask must fit the structural-code column.
    if (mascara.size() > TamanhoCodigoEstrutural)
        return false;
    if (ehSeparador(mascara.front()))
        return false;
    bool temHifen = false;
    for (qsizetype i = 0; i < mascara.size(); ++i) {
        const QChar c = mascara[i];
        if (c != u'9' && !ehSeparador(c))
            return false;
        if (!ehSeparador(c))
            continue;
        if (i + 1 == mascara.size() || ehSeparador(mascara[i + 1]))
            return false;
        if (c == u'.' && temHifen)
            return false;
        if (c == u'-') {
            if (temHifen)
                return false;
            temHifen = true;
        }
    }
    return true;
}

// Each digit becomes '9' and everything else stays: "1.02-3" gives "9.99-9".
QString MascaraDeCodigo(const QString& codigo) {
    QString m = codigo;
    for (QChar& c : m)
        if (c.isDigit())
            c = u'9';
    return m;
}

int DigitoVerificador(int reduzido) {
    if (reduzido < 0) {
        // Reduced codes are positive; a negative one has no check digit.
        TrataErro("Erro no cálculo do dígito verificador: ",
                  "código reduzido negativo: " + QString::number(reduzido));
        return 0;
    }
    // Left-padded to four digits, so 123 becomes "0123". The weights 5,4,3,2 give 0+4+6+6 = 16,
    // and 16 % 11 = 5, so the digit is 11-5 = 6.
    const QString s = QString::number(reduzido).rightJustified(4, u'0');
    const int pesos[4] = {5, 4, 3, 2};
    int soma = 0;
    for (int i = 0; i < 4; ++i)
        soma += pesos[i] * s[i].digitValue();
    const int resto = soma % 11;
    // A remainder of 1 would give 10; the % 10 turns it into 0, so the digit is always 0 to 9.
    return resto == 0 ? 0 : (11 - resto) % 10;
}

// Positions count from 1. Any position outside the text gives an empty string, so a short or empty
// configuration never indexes out of range.
QString PosicaoConfiguracao(const QString& configuracao, int posicao) {
    if (posicao < 1 || posicao > configuracao.size())
        return {};
    return configuracao.mid(posicao - 1, 1);
}

// Position 17 equal to "N" leaves out the digit ("123"); any other value gives "123-6".
QString FormataReduzido(int reduzido, const QString& configuracaoEmpresa) {
    if (PosicaoConfiguracao(configuracaoEmpresa, 17) == u"N")
        return QString::number(reduzido);
    return QString::number(reduzido) + u'-' + QString::number(DigitoVerificador(reduzido));
}

// Position 73 read as a number; an empty or non-numeric value gives 0 and so selects TbPla.
QString TabelaDoPlano(const QString& tipo, const QString& configuracaoEmpresa) {
    if (tipo == u"G")
        return QStringLiteral("TbPlaG");
    return PosicaoConfiguracao(configuracaoEmpresa, 73).toInt() >= 1 ? QStringLiteral("TbPla2")
                                                                     : QStringLiteral("TbPla");
}

// Returns the source in place before, so a caller can put it back once done.
FonteContas* InstalaFonteContas(FonteContas* f) {
    FonteContas* anterior = fonteInstalada;
    fonteInstalada = f;
    return anterior;
}

QString FormataReduzido(int reduzido) {
    return FormataReduzido(reduzido, fonte().configuracaoEmpresa());
}

bool ValidaCodigoEstrutural(QString& codigo, const QString& tipo, bool devolveTrava) {
    FonteContas& f = fonte();
    const QString tabela = TabelaDoPlano(tipo, f.configuracaoEmpresa());

    // Every refusal warns, empties the caller's code and, when asked, releases the chart's lock
    // before returning false.
    auto recusa = [&](const QString& texto) {
        if (devolveTrava)
            DestravaTabelas({tipo == u"G" ? QStringLiteral("TbPlaG") : QStringLiteral("TbPla")});
        msg::warning(texto);
        codigo.clear();
        return false;
    };

    if (codigo.trimmed().isEmpty())
        return recusa("Código estrutural não pode ser vazio!");
    if (ehSeparador(codigo.front()))
        return recusa("O código estrutural não pode começar com \".\" ou \"-\"");
    if (codigo.size() > TamanhoCodigoEstrutural)
        return recusa("Código estrutural não pode ter mais de 30 caracteres!");

    // The caller's code is changed in place, so an accepted code comes back with spaces and '_'
    // turned into '0'.
    for (QChar& c : codigo)
        if (c == u' ' || c == u'_')
            c = u'0';

    const Niveis n = SeparaNiveis(codigo);
    if (!NivelAcimaDeZero(n.nivel[0]))
        return recusa("O valor do primeiro nível não pode ser zero!");

    f.preparaPlano(tabela);
    // One-based index of the last nonzero level: 3 for "1.02.3", and 1 for "1.00.000".
    int ultimo = 0;
    for (int i = 0; i < n.quantidade; ++i)
        if (NivelAcimaDeZero(n.nivel[i]))
            ultimo = i + 1;

    // Walks up from the nearest parent. For "1.02.3", first "1.02.0" and then "1.00.0" must exist.
    // For "1.00.3", the parent "1.00.0" has only 1 nonzero level where 2 are needed, so level 2's
    // "00" is refused.
    for (int p = ultimo; p >= 2; --p) {
        const QString pai = CodigoNoNivel(codigo, p - 1, true).left(TamanhoCodigoEstrutural);
        if (QuantidadeNiveis(pai) < p - 1)
            return recusa("O valor do nível " + QString::number(p - 1) + " não pode ser " + n.nivel[p - 2] +
                          "!");
        if (!f.contaExiste(tabela, pai))
            return recusa("Não foi cadastrada a conta " + pai + " para que se possa cadastrar a " + codigo);
    }
    if (f.contaExiste(tabela, codigo))
        return recusa("Código estrutural já existe!");
    return true;
}

// Builds the search prefix from the digits before the first '.'. For "01.2" the number 1 gives
// "1.", and it is tried as "1.", "01.", "001.", and so on, five attempts in all. The first code
// found gives the mask.
QString MascaraDoCodigo(const QString& digitado, const LocalizaPrefixo& localiza) {
    if (!localiza)
        return {};
    QString chave = digitado;
    // With no '.', or a first part that is not a number of at least 1, the whole typed text is the
    // prefix that gets zero-padded.
    const qsizetype ponto = digitado.indexOf(u'.');
    if (ponto >= 0) {
        bool ok = false;
        const qlonglong primeiro = digitado.left(ponto).toLongLong(&ok);
        if (ok && primeiro >= 1)
            chave = QString::number(primeiro) + u'.';
    }
    for (int i = 0; i < 5; ++i) {
        if (const std::optional<QString> achado = localiza(chave))
            return MascaraDeCodigo(*achado);
        chave.prepend(u'0');
    }
    return {};
}
