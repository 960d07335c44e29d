// lintor-print-check: prints the event table through the tool's printing
// routine (PrintAllEvents of the File menu) without any window, answering
// its question with Yes; the CUPS test runs it against a real queue.
//
//   lintor-print-check [--pdf PATH]
//
// Writes the question and the final message to standard output, then
// "pages N" (the pages the printout took). --pdf: no printer is used; the
// pages go to PATH as when no printer is installed. Exit status 0 when the
// printout succeeded.
#include <QApplication>
#include <QPrinter>
#include <QPrinterInfo>
#include <cstdio>
#include <memory>

#include "files/print_job.h"
#include "link/link.h"
#include "model/app_state.h"
#include "ui/ui_setup.h"
#include "ui/window_registry.h"

namespace {

class NoPort : public lintor::Transport {
public:
    lintor::OpenStatus open() override { return {lintor::OpenError::NoSuchPort}; }
    void close() override {}
    bool isOpen() const override { return false; }
    int portNumber() const override { return 1; }
    void setPortNumber(int) override {}
    bool write(const std::string&) override { return false; }
    std::string readAll() override { return {}; }
    void wait(int) override {}
};

class YesOperator : public lintor::Operator {
public:
    lintor::Answer Show(const lintor::Message& m) override {
        std::printf("%s\n", m.text.c_str());
        return m.buttons == lintor::Buttons::Ok ? lintor::Answer::Ok : lintor::Answer::Yes;
    }
    void ProgressSetValue(float) override {}
    void ProgressShow() override {}
    void ProgressHide() override {}
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    lintor::SetUpJapaneseUi(app);
    QString pdf;
    for (int i = 1; i + 1 < argc; ++i) {
        if (QString(argv[i]) == "--pdf") pdf = QString::fromLocal8Bit(argv[i + 1]);
    }
    NoPort port;
    lintor::Link link(port);
    YesOperator op;
    lintor::AppState state;
    state.gtypEvents[1].Commands[0] = "0882001F40000003E8";
    state.gtypEvents[1].Comment = "印刷の確認";
    lintor::WindowContext context{state, link, op, nullptr};
    lintor::gPdfSaveDialog = [&](QWidget*, const QString&) { return pdf; };
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (pdf.isEmpty() && info.isNull()) {
        std::fprintf(stderr, "lintor-print-check: no printer installed\n");
        return 2;
    }
    auto printer = pdf.isEmpty() ? std::make_unique<QPrinter>(info, QPrinter::HighResolution)
                                 : std::make_unique<QPrinter>(QPrinter::HighResolution);
    int pages = 0;
    const lintor::Outcome done = lintor::PrintAllEvents(context, *printer, pdf.isEmpty(), &pages);
    std::printf("pages %d\n", pages);
    return done.succeeded() ? 0 : 1;
}
