#include "ui/window_registry.h"

#include <cstring>

namespace lintor {

WindowRegistry::WindowRegistry(WindowContext context) : context_(std::move(context)) {
    context_.windows = this;
}

namespace {

template <class F>
auto withSlot(WindowRegistry& r, const char* name, F f) {
    if (!strcmp(name, "frmEvents")) return f(r.frmEvents);
    if (!strcmp(name, "frmCommand")) return f(r.frmCommand);
    if (!strcmp(name, "frmOrigin")) return f(r.frmOrigin);
    if (!strcmp(name, "frmORVO")) return f(r.frmORVO);
    if (!strcmp(name, "frmDirect")) return f(r.frmDirect);
    if (!strcmp(name, "frmLog")) return f(r.frmLog);
    return decltype(f(r.frmLog))();
}

}  // namespace

QWidget* WindowRegistry::loadedWidget(const char* name) const {
    auto& self = const_cast<WindowRegistry&>(*this);
    return withSlot(self, name, [](auto& slot) -> QWidget* {
        auto* c = slot.loaded();
        return c ? c->widget() : nullptr;
    });
}

bool WindowRegistry::load(const char* name) {
    return withSlot(*this, name, [this](auto& slot) { return slot.load(context_) != nullptr; });
}

void WindowRegistry::unload(const char* name) {
    withSlot(*this, name, [](auto& slot) {
        slot.unload();
        return 0;
    });
}

}  // namespace lintor
