// Every test executable starts a Qt application first, so that code which
// needs an event loop, widgets or the application's paths finds one. Under
// CTest the platform is offscreen; run by hand it falls back to offscreen too.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "TestSupport.h"
#include "platform/messages/ScriptedMessages.h"
#include "platform/ui/PositionSaver.h"
#include "platform/ui/WidgetMessages.h"

namespace {

// A test leaves no trace outside its temporary folders: each test keeps the
// windows' positions and field values in a folder of its own (so what one
// test saved never moves another's windows), and a file that appears during
// a test in the working folder, beside the test executables or in the
// program folder fails the run.
class SemRastro : public ::testing::EmptyTestEventListener {
public:
    bool sujou = false;

    void OnTestStart(const ::testing::TestInfo&) override {
        posicoes_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/contab-test-XXXXXX");
        ui::setSettingsFolder(posicoes_->path());
        const QStringList agora = listagem();
        antes_ = QSet<QString>(agora.begin(), agora.end());
    }

    void OnTestEnd(const ::testing::TestInfo& t) override {
        const QStringList depois = listagem();
        for (const QString& f : depois)
            if (!antes_.contains(f)) {
                sujou = true;
                std::fprintf(stderr, "%s.%s left a file outside its temporary folders: %s\n", t.test_suite_name(),
                             t.name(), qPrintable(f));
            }
        ui::setSettingsFolder({});
        posicoes_.reset();
    }

private:
    static QStringList listagem() {
        QStringList out;
        for (const QString& pasta : {QDir::currentPath(), testsupport::testBinDir(), testsupport::programDir()}) {
            const QDir d(pasta);
            // What a build running meanwhile links there (programs, libraries,
            // its folders) is no test's trace.
            for (const QFileInfo& f : d.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
                if (!f.isExecutable())
                    out << f.absoluteFilePath();
        }
        return out;
    }

    std::unique_ptr<QTemporaryDir> posicoes_;
    QSet<QString> antes_;
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // A question the test did not script an answer for is a failure, not a guess.
    msg::ScriptedMessages::setFailureHandler([](const QString& what) {
        ADD_FAILURE() << "Unexpected question: " << what.toStdString();
    });
    // A box takes the focus while it is open and gives it back when it closes,
    // as on the screen: the tests see the focus where the operator finds it.
    ui::scriptedBoxesTakeTheFocus();
    auto* rastro = new SemRastro; // owned by the listeners
    ::testing::UnitTest::GetInstance()->listeners().Append(rastro);
    const int resultado = RUN_ALL_TESTS();
    return resultado != 0 || rastro->sujou ? 1 : 0;
}
