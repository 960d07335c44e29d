/*
 * Builds the registry and points its context's windows back at it.
 */
#include "ui/window_registry.h"

namespace lintor {

WindowRegistry::WindowRegistry(WindowContext context) : context_(std::move(context)) {
    context_.windows = this;
}

}  // namespace lintor
