// chatHandler: the pane's calls, checked, to the application.
#include "shell/chat/chatHandler.h"

#include <array>

#include "platform/core/Log.h"
#include "shell/Hogpile.h"

namespace {

// One row of the table of calls: texts counts the leading arguments that must be there and be
// texts. Further arguments are neither checked nor passed on.
struct Operation {
    const char* name;
    std::size_t texts;  // how many text arguments it needs
};

// Both offers and call go by this table. A name added here without a branch of its own in call
// would land in the last else and go out as an abuse report.
constexpr std::array<Operation, 3> kOperations{{{"sendChat", 2}, {"setChatLevel", 1}, {"sendAbuseReport", 2}}};

const Operation* operationNamed(const std::string& method) {
    for (const Operation& op : kOperations)
        if (method == op.name) return &op;
    return nullptr;
}

}  // namespace

bool chatHandler::offers(const std::string& method) const { return operationNamed(method) != nullptr; }

void chatHandler::call(const std::string& method, const rt::ValueList& args) {
    const Operation* op = operationNamed(method);
    // An unknown name or a missing application ends the call without a log line, unlike the two
    // refusals below.
    if (!op || !prent) return;
    if (args.size() < op->texts) {
        rt::Log::line("chatHandler: " + method + " refused: " + std::to_string(args.size()) + " arguments, " +
                      std::to_string(op->texts) + " texts needed");
        return;
    }
    for (std::size_t i = 0; i < op->texts; ++i) {
        if (!args[i].isString()) {
            rt::Log::line("chatHandler: " + method + " refused: argument " + std::to_string(i + 1) + " is not a text");
            return;
        }
    }
    // The checks above make these index and asString uses valid.
    if (method == "sendChat") {
        prent->sendChat(args[0].asString(), args[1].asString());
    } else if (method == "setChatLevel") {
        prent->setChatLevel(args[0].asString());
    } else {
        prent->sendAbuseReport(args[0].asString(), args[1].asString());
    }
}
