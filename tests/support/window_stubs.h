// Stand-ins for the editor and the command builder, for window tests of the
// windows that drive them through their contracts: they record every call.
#pragma once

#include <QWidget>
#include <string>
#include <vector>

#include "ui/window_contracts.h"

namespace lintor::test {

class EditorStub : public QWidget, public EventEditorWindow {
public:
    std::vector<std::string> parameterTexts;
    QWidget* widget() override { return this; }
    void ReadEvent(int) override {}
    void SelectCommandBox(int) override {}
    void ShowToolWindow() override {}
    void FocusOk() override {}
    void SetSelectedCommand(const std::string&) override {}
    void SetParameterText(const std::string& text) override { parameterTexts.push_back(text); }
};

class BuilderStub : public QWidget, public CommandBuilderWindow {
public:
    std::vector<int> lists;  // SetCommandList contexts, in order
    std::vector<std::string> parameters;
    BuilderStub() : QWidget(nullptr, Qt::Tool) { resize(300, 200); }
    QWidget* widget() override { return this; }
    void SetCommandList(int context) override { lists.push_back(context); }
    void SetParameter(const std::string& command) override { parameters.push_back(command); }
    void SetPosition() override {}
    bool SelectCommand(int) override { return true; }
};

}  // namespace lintor::test
