#include "console/console.h"

namespace lintor {

std::string SendDirectCommand(Link& link, const std::string& text) {
    link.SendCommand(std::string(kCrLf), 20);
    link.SendCommand("DIRECT" + std::string(kCrLf), 40);
    return link.SendCommand(text + std::string(kCrLf), 40);
}

}  // namespace lintor
