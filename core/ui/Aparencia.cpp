/*
 * Applies the logged operator's appearance: the background of the MDI area, the application icon,
 * and the tool bar's icons and place. AmbienteDoOperador gathers the program folder, the
 * operator's name and the settings from the reader that DefineLeitorAparencia installs. Each
 * public routine also has a form that takes that environment, and each stops at
 * operadorNaoEncontrado when no settings are available. FundoDoOperador turns the settings into a
 * Fundo value, and FundoMdi keeps that value on the area and paints it from an event filter on the
 * viewport, caching the gradient for the current size.
 */
#include "core/ui/Aparencia.h"

#include "core/Contexto.h"
#include "core/OperadorLogado.h"
#include "libs/vispo/Vispo.h"
#include "platform/messages/Messages.h"
#include "platform/os/Paths.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QMainWindow>
#include <QMdiArea>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QToolBar>

#include <algorithm>
#include <cmath>

namespace {

// A function-local static, so the reader exists at the first call from any module;
// DefineLeitorAparencia replaces it rather than adding another.
LeitorAparencia& leitorInstalado() {
    static LeitorAparencia leitor;
    return leitor;
}

const QColor Azul(0, 0, 255);
const QColor Preto(0, 0, 0);

void operadorNaoEncontrado(const AmbienteAparencia& ambiente) {
    // No operator at work (the station back at its login), or his missing
    // row already told for this session: nothing more to say.
    if (ambiente.nomeOperador.trimmed().isEmpty() || (CodigoOperador != 0 && OperadorLogadoAusenteAvisado()))
        return;
    msg::error(QStringLiteral("Operador não encontrado:") + ambiente.nomeOperador + QStringLiteral("\r\n") +
               QStringLiteral("Processo cancelado."));
}

// Colour values of the settings: 0x00BBGGRR, or 0xFF0000nn for the system
// colour number nn, which takes the matching colour of the palette.
QColor corDoValor(TColor valor) {
    // Worked example: 0xFF00000F takes the palette's Button colour, while 0x000080FF reads its
    // bytes from the low one up as red 0xFF, green 0x80 and blue 0x00. Any unlisted system number
    // takes the window colour.
    if ((valor >> 24) == 0xFF) {
        const QPalette paleta = QApplication::palette();
        switch (valor & 0xFF) {
        case 5:
            return paleta.color(QPalette::Base);
        case 7:
        case 8:
            return paleta.color(QPalette::Text);
        case 13:
            return paleta.color(QPalette::Highlight);
        case 14:
            return paleta.color(QPalette::HighlightedText);
        case 15:
            return paleta.color(QPalette::Button);
        case 16:
            return paleta.color(QPalette::Dark);
        case 18:
            return paleta.color(QPalette::ButtonText);
        default:
            return paleta.color(QPalette::Window);
        }
    }
    return QColor(int(valor & 0xFF), int((valor >> 8) & 0xFF), int((valor >> 16) & 0xFF));
}

// An existing file named by a system path text, or empty.
QString arquivoExistente(const QString& texto, const QString& base = {}) {
    if (texto.trimmed().isEmpty())
        return {};
    QString caminho = paths::resolve(texto, base);
    return QFileInfo(caminho).isFile() ? caminho : QString();
}

QString iconeDoTema(const QString& nome, const AparenciaOperador& op, const QString& pastaPrograma) {
    return IconeDoTema(nome, op.cit, op.tem, pastaPrograma);
}

QRgb mistura(const QColor& a, const QColor& b, double t) {
    // Each channel is a linear blend, rounded: t 0 gives a and t 1 gives b; red going from 0 to
    // 255 at t 0.5 is lround(127.5), which is 128.
    auto canal = [t](int x, int y) { return int(std::lround(x + (y - x) * t)); };
    return qRgb(canal(a.red(), b.red()), canal(a.green(), b.green()), canal(a.blue(), b.blue()));
}

QImage pintaDegrade(const QSize& tamanho, const Fundo& f) {
    QImage img(tamanho, QImage::Format_RGB32);
    const int w = tamanho.width(), h = tamanho.height();
    // The divisors are at least 1, so a one-pixel area never divides by zero, and the last column
    // and row reach exactly 1.
    const double maxX = std::max(1, w - 1), maxY = std::max(1, h - 1);
    for (int y = 0; y < h; ++y) {
        QRgb* linha = reinterpret_cast<QRgb*>(img.scanLine(y));
        const double fy = y / maxY;
        for (int x = 0; x < w; ++x) {
            const double fx = x / maxX;
            double t = 0;
            switch (f.forma) {
            case FormaDegrade::Vertical:
                t = fy;
                break;
            case FormaDegrade::Horizontal:
                t = fx;
                break;
            case FormaDegrade::SuperiorEsquerdo:
                // The corner forms average the two fractions, giving the start colour at the named
                // corner and the end colour at the opposite one; for SuperiorDireito, x 1 and y 0
                // give t 0.
                t = (fx + fy) / 2;
                break;
            case FormaDegrade::SuperiorDireito:
                t = (1 - fx + fy) / 2;
                break;
            case FormaDegrade::InferiorEsquerdo:
                t = (fx + 1 - fy) / 2;
                break;
            case FormaDegrade::InferiorDireito:
                t = (2 - fx - fy) / 2;
                break;
            case FormaDegrade::Quadrado:
                // t is the larger distance from the centre along either axis: 0 at the centre and
                // 1 on every edge.
                t = std::max(std::abs(2 * fx - 1), std::abs(2 * fy - 1));
                break;
            case FormaDegrade::Elipse:
                // Dividing by the square root of 2 makes the corners reach exactly 1, and edge
                // midpoints get about 0.71.
                t = std::min(1.0, std::hypot(2 * fx - 1, 2 * fy - 1) / std::sqrt(2.0));
                break;
            }
            linha[x] = mistura(f.corInicial, f.corFinal, t);
        }
    }
    return img;
}

void pintaImagem(QPainter& p, const QRect& area, const Fundo& f) {
    if (f.imagem.isNull())
        return;
    const QSize t = f.imagem.size();
    switch (f.posicao) {
    case PosicaoImagem::LadoALado:
        // LadoALado repeats the image from the area's top-left. Ampliado stretches it over the
        // whole area without keeping its proportions. Nenhum draws it at natural size at the
        // corner.
        p.drawTiledPixmap(area, QPixmap::fromImage(f.imagem));
        break;
    case PosicaoImagem::Ampliado:
        p.drawImage(area, f.imagem);
        break;
    case PosicaoImagem::Nenhum:
        p.drawImage(area.topLeft(), f.imagem);
        break;
    case PosicaoImagem::Centralizado:
        // Centring halves the spare room, so an image larger than the area gets negative offsets
        // and is cut evenly on both sides.
        p.drawImage(area.x() + (area.width() - t.width()) / 2, area.y() + (area.height() - t.height()) / 2,
                    f.imagem);
        break;
    }
}

void defineImagem(QAction* item, int indice, const QList<QIcon>& imagens) {
    item->setProperty("ImageIndex", indice);
    item->setIcon(imagens.value(indice));
}

void posiciona(QToolBar* barra, Qt::ToolBarArea lugar) {
    // Adding the bar again moves it into the requested area of its main window; a bar whose parent
    // is no QMainWindow only has its size set.
    if (auto* janela = qobject_cast<QMainWindow*>(barra->parentWidget()))
        janela->addToolBar(lugar, barra);
    // Horizontal places get a fixed 44-pixel height and free width, vertical places a fixed
    // 80-pixel width and free height, which lifts the other orientation's limits.
    if (lugar == Qt::TopToolBarArea || lugar == Qt::BottomToolBarArea) {
        barra->setMinimumWidth(0);
        barra->setMaximumWidth(QWIDGETSIZE_MAX);
        barra->setFixedHeight(44);
    } else {
        barra->setMinimumHeight(0);
        barra->setMaximumHeight(QWIDGETSIZE_MAX);
        barra->setFixedWidth(80);
    }
    barra->show();
}

} // namespace

void DefineLeitorAparencia(LeitorAparencia leitor) {
    leitorInstalado() = std::move(leitor);
}

AmbienteAparencia AmbienteDoOperador() {
    AmbienteAparencia a;
    a.pastaPrograma = QCoreApplication::applicationDirPath();
    a.nomeOperador = NomeOperador;
    // Without an installed reader the settings stay empty, and every routine below treats that as
    // a missing operator.
    if (leitorInstalado())
        a.operador = leitorInstalado()();
    return a;
}

QColor CorDoTexto(const QString& texto, const QColor& padrao) {
    if (texto.trimmed().isEmpty())
        return padrao;
    // Unreadable text: the marker value below is no colour StrToColor gives.
    constexpr TColor Ilegivel = 0xFE000000;
    TColor valor = StrToColor(texto.trimmed(), Ilegivel);
    return valor == Ilegivel ? padrao : corDoValor(valor);
}

void PintaFundo(QPainter& painter, const QRect& area, const Fundo& fundo) {
    switch (fundo.tipo) {
    case TipoFundo::Nenhum:
        break;
    case TipoFundo::Pincel:
        if (fundo.estilo != Qt::NoBrush)
            painter.fillRect(area, QBrush(fundo.cor, fundo.estilo));
        break;
    case TipoFundo::Degrade:
        painter.drawImage(area.topLeft(), pintaDegrade(area.size(), fundo));
        break;
    case TipoFundo::Imagem:
        pintaImagem(painter, area, fundo);
        break;
    }
}

FundoMdi::FundoMdi(QMdiArea* area) : QObject(area), area_(area) {
    setObjectName(QStringLiteral("Fundo"));
    area->viewport()->installEventFilter(this);
}

FundoMdi* FundoMdi::de(QMdiArea* area) {
    // Only a direct child named "Fundo" counts, so repeated calls reuse one filter instead of
    // stacking several on the viewport.
    if (auto* f = area->findChild<FundoMdi*>(QStringLiteral("Fundo"), Qt::FindDirectChildrenOnly))
        return f;
    return new FundoMdi(area);
}

void FundoMdi::define(const Fundo& fundo) {
    fundo_ = fundo;
    // The cached gradient is dropped so that the next paint rebuilds it with the new colours or
    // form.
    cache_ = QImage();
    area_->viewport()->update();
}

bool FundoMdi::eventFilter(QObject* objeto, QEvent* evento) {
    // Other events, other objects and an empty background go on to normal handling, which leaves
    // the area's own painting.
    if (evento->type() != QEvent::Paint || objeto != area_->viewport() || fundo_.tipo == TipoFundo::Nenhum)
        return QObject::eventFilter(objeto, evento);
    QWidget* vista = area_->viewport();
    QPainter p(vista);
    // The paint is clipped to the damaged region and cleared with the area's own background first,
    // so it shows around small images and through sparse brush patterns.
    p.setClipRegion(static_cast<QPaintEvent*>(evento)->region());
    p.fillRect(vista->rect(), area_->background());
    if (fundo_.tipo == TipoFundo::Degrade) {
        // Only the gradient is cached, and it is rebuilt only when the viewport's size changes.
        if (cache_.size() != vista->size())
            cache_ = pintaDegrade(vista->size(), fundo_);
        p.drawImage(0, 0, cache_);
    } else {
        PintaFundo(p, vista->rect(), fundo_);
    }
    return true;
}

Fundo FundoDoOperador(const AparenciaOperador& op, const Fundo& anterior, QString* erro) {
    // Starts from the previous background, so a style, form or position the row cannot parse keeps
    // its old value; the kind resets to none unless a branch below succeeds.
    Fundo f = anterior;
    f.tipo = TipoFundo::Nenhum;
    // The kinds are compared as exact texts, and any other value, an empty one included, gives no
    // background.
    if (op.tpf == QStringLiteral("Cor sólida")) {
        f.tipo = TipoFundo::Pincel;
        f.cor = CorDoTexto(op.csl, Azul);
        if (auto estilo = EstiloDoPincel(op.esl))
            f.estilo = *estilo;
    } else if (op.tpf == QStringLiteral("Degradê")) {
        f.tipo = TipoFundo::Degrade;
        f.corInicial = CorDoTexto(op.cid, Azul);
        f.corFinal = CorDoTexto(op.cfd, Preto);
        if (auto forma = FormaDoDegrade(op.esd))
            f.forma = *forma;
    } else if (op.tpf == QStringLiteral("Imagem")) {
        // A missing file leaves no background and no message; an existing file that does not
        // decode leaves none and is reported through erro.
        QString arquivo = arquivoExistente(op.ima);
        if (!arquivo.isEmpty()) {
            if (auto posicao = PosicaoDaImagem(op.eim))
                f.posicao = *posicao;
            QImage imagem(arquivo);
            if (imagem.isNull()) {
                if (erro)
                    *erro = QStringLiteral("Imagem inválida ou formato não suportado:\r\n") + op.ima;
            } else {
                f.tipo = TipoFundo::Imagem;
                f.imagem = imagem;
            }
        }
    }
    return f;
}

void AplicaAparencia(QMdiArea* area) {
    AplicaAparencia(area, AmbienteDoOperador());
}

void AplicaAparencia(QMdiArea* area, const AmbienteAparencia& ambiente) {
    if (!ambiente.operador) {
        operadorNaoEncontrado(ambiente);
        return;
    }
    const AparenciaOperador& op = *ambiente.operador;
    FundoMdi* fundoMdi = FundoMdi::de(area);
    QString erro;
    // The area's current background is passed as the base, so settings the row cannot parse keep
    // what the area already shows.
    const Fundo f = FundoDoOperador(op, fundoMdi->fundo(), &erro);
    if (!erro.isEmpty())
        msg::error(erro);
    fundoMdi->define(f);

    QString icone = iconeDoTema(QStringLiteral("ForPri"), op, ambiente.pastaPrograma);
    if (!icone.isEmpty())
        QApplication::setWindowIcon(QIcon(icone));
}

void MontaBarraBotoes(QToolBar* barra, QList<QIcon>& imagens) {
    MontaBarraBotoes(barra, imagens, AmbienteDoOperador());
}

void MontaBarraBotoes(QToolBar* barra, QList<QIcon>& imagens, const AmbienteAparencia& ambiente) {
    if (!ambiente.operador) {
        operadorNaoEncontrado(ambiente);
        return;
    }
    const AparenciaOperador& op = *ambiente.operador;
    const LugarBarra lugar = LugarDaBarra(op.bot);
    // A hidden bar is first moved to the top area and the window repainted, so showing the bar
    // again starts from the top.
    if (lugar == LugarBarra::Oculta) {
        posiciona(barra, Qt::TopToolBarArea);
        if (QWidget* janela = barra->window())
            janela->update();
        barra->hide();
        return;
    }
    barra->show();

    int contador = 0;
    for (QAction* item : barra->actions()) {
        // The action's name without its first character is the icon's key in the theme; for
        // example, objectName "xAbrir" asks for icon "Abrir".
        const QString arquivo = iconeDoTema(item->objectName().mid(1), op, ambiente.pastaPrograma);
        if (!arquivo.isEmpty()) {
            imagens.append(QIcon(arquivo));
            if (imagens.size() - 1 > 0)
                defineImagem(item, int(imagens.size()) - 1, imagens);
            ++contador;
            continue;
        }
        // An item without a theme icon takes the icon at the running count of items other than
        // separators; separators take no index.
        if (!item->isSeparator()) {
            defineImagem(item, contador, imagens);
            ++contador;
        }
    }

    // Inalterado keeps the bar's current place once its icons are refreshed, and Oculta has
    // already returned above.
    switch (lugar) {
    case LugarBarra::Topo: posiciona(barra, Qt::TopToolBarArea); break;
    case LugarBarra::Base: posiciona(barra, Qt::BottomToolBarArea); break;
    case LugarBarra::Esquerda: posiciona(barra, Qt::LeftToolBarArea); break;
    case LugarBarra::Direita: posiciona(barra, Qt::RightToolBarArea); break;
    case LugarBarra::Oculta:
    case LugarBarra::Inalterado: break;
    }
}

QString IconeDoOperador(const QString& nome) {
    return IconeDoOperador(nome, AmbienteDoOperador());
}

QString IconeDoOperador(const QString& nome, const AmbienteAparencia& ambiente) {
    if (!ambiente.operador) {
        operadorNaoEncontrado(ambiente);
        return {};
    }
    return iconeDoTema(nome, *ambiente.operador, ambiente.pastaPrograma);
}
