#include "app/CPyxwellApp.h"
#include "frame/CAppStart.h"

#include <QApplication>

#include <cstdio>
#include <optional>
#include <string>

int main(int argc, char** argv) {
    CPyxwellApp& app = AfxGetPyxApp();
    app.SetProfilePath();
    // Before any window: "--help", "--version" and a wrong command line answer without a
    // display.
    std::string message;
    if (const std::optional<int> code = app.ParseCommandLine(argc, argv, message)) {
        std::fputs(message.c_str(), *code == 0 ? stdout : stderr);
        return *code;
    }
    // Qt sees the program name only: every argument is a file name of ours, even one that
    // looks like one of Qt's own options.
    int qtArgc = 1;
    QApplication qapp(qtArgc, argv);
    CAppStart start(app);
    start.InitInstance();
    return QApplication::exec();
}
