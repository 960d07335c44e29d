// Device-wide maintenance: reset, factory initialisation, last error.
#include "link/maintenance.h"

#include <cmath>
#include <vector>

#include "base/text_util.h"

namespace lintor {

namespace {

using protocol::Command;

// The waits add up to 1500 ms; the bar shows the share spent so far.
constexpr Command kResetSteps[] = {
    protocol::kEmptyLine,       protocol::kTombel, protocol::kReset, protocol::kDirect,
    protocol::kControllerReset, protocol::kTombel, protocol::kReset, protocol::kEmptyLine,
};
// Sums the waitMs of every step at compile time, so the static_assert below stops the build when a
// step's wait changes and the 1500 ms total no longer holds.
constexpr int resetTotalMs() {
    int total = 0;
    for (const Command& c : kResetSteps) total += c.waitMs;
    return total;
}
static_assert(resetTotalMs() == 1500);
// Kept as a double so that maximum * spentMs / kResetTotalMs is a floating-point division and not
// an integer one that would truncate.
constexpr double kResetTotalMs = resetTotalMs();

// Sets only text, buttons, icon and default answer; every other Message field, such as the
// caption, keeps its default.
Message makeMessage(std::string text, Buttons buttons, Icon icon, Answer defaultButton) {
    Message m;
    m.text = std::move(text);
    m.buttons = buttons;
    m.icon = icon;
    m.defaultButton = defaultButton;
    return m;
}

Message errorMessage(std::string text) {
    return makeMessage(std::move(text), Buttons::Ok, Icon::Error, Answer::Ok);
}

// Runs the eight reset steps with the progress dialog and shows the
// outcome while the bar is at its maximum.
Outcome runResetSequence(Link& link, Operator& op, const std::string& failText) {
    // The bar is set to zero before it is shown, so it never opens at the value left by an earlier
    // run.
    op.ProgressSetValue(0.0f);
    op.ProgressShow();
    const int maximum = op.ProgressMaximum();

    std::string reply;
    int spentMs = 0;
    const std::size_t count = std::size(kResetSteps);
    for (std::size_t i = 0; i < count; ++i) {
        // Each step overwrites reply, so only the reply to the final step is judged; the replies
        // to the earlier steps are not checked.
        reply = link.transact(kResetSteps[i]).raw;
        spentMs += kResetSteps[i].waitMs;
        // Between steps the value is the share of the waits spent so far, rounded: with maximum
        // 100, 750 ms of 1500 gives 50. The last step sets the maximum itself, so rounding can
        // never leave the bar short.
        float value = i + 1 == count
                          ? static_cast<float>(maximum)
                          : static_cast<float>(std::nearbyint(maximum * spentMs / kResetTotalMs));
        op.ProgressSetValue(value);
    }

    // Success needs the last reply to equal kIdleReply exactly; any other text, including an empty
    // one, takes the failure text passed by the caller.
    const bool idle = reply == kIdleReply;
    Outcome out =
        idle ? Outcome::Succeeded("ORVO-7000をリセットしました。") : Outcome::Failed(failText);
    op.Show(idle ? Info(out.message) : errorMessage(out.message));
    op.ProgressHide();
    return out;
}

}  // namespace

// Runs the sequence without asking first; its failure text tells the operator to reset the unit by
// hand.
Outcome ResetDevice(Link& link, Operator& op) {
    return runResetSequence(link, op,
                            "ORVO-7000のリセット失敗！　設定を有効にするために"
                            "ORVO-7000の本体のリセットを手動で行ってください。");
}

Outcome MenuReset(Link& link, Operator& op) {
    Message ask =
        makeMessage("リセットを行います。よろしいですか？", Buttons::YesNo, Icon::None, Answer::No);
    // Any answer other than Yes returns Cancelled before anything is sent to the device.
    if (op.Show(ask) != Answer::Yes) return Outcome::Cancelled();
    return runResetSequence(link, op, "ORVO-7000のリセット失敗");
}

Outcome FactoryInitialize(Link& link, Operator& op) {
    Message ask = makeMessage(
        "この操作を行うとORVO-7000のイベント情報や設定など全ての情報が消去されます。"
        "本当によろしいですか？",
        Buttons::YesNo, Icon::Warning, Answer::No);
    if (op.Show(ask) != Answer::Yes) return Outcome::Cancelled();

    op.ProgressSetValue(0.0f);
    op.ProgressShow();
    // An empty line is sent first, and its reply is ignored; only the reply to the init command
    // decides the outcome.
    link.transact(protocol::kEmptyLine);
    const Reply reply = link.transact(protocol::kInit);
    // The bar moves straight from zero to its maximum, since there are only two exchanges.
    op.ProgressSetValue(static_cast<float>(op.ProgressMaximum()));

    const std::string failed = "ORVO-7000の初期化失敗\r\n";
    Outcome out;
    if (reply.ok()) {
        out = Outcome::Succeeded("ORVO-7000の初期化に成功しました。");
        op.Show(Info(out.message));
    } else {
        // On failure the first data line of the reply is appended after the fixed text, or "No
        // Response" when the reply has no data line.
        const std::string* line = reply.dataLine(0);
        out = Outcome::Failed(failed + (line ? *line : std::string("No Response")));
        op.Show(errorMessage(out.message));
    }
    op.ProgressHide();
    return out;
}

// Has three exits, each shown with the Info icon: Failed with the errorText of the reply,
// Succeeded with a readable code, or Failed with the no-response text.
Outcome ShowLastError(Link& link, Operator& op) {
    link.transact(protocol::kEmptyLine);
    const Reply reply = link.transact(protocol::kGetLastError);
    std::string failure = errorText(reply);
    if (!failure.empty()) {
        Outcome out = Outcome::Failed("エラー取得失敗\r\n" + failure);
        op.Show(Info(out.message));
        return out;
    }
    // The code is in characters 14 and 15 of the data line.
    const std::string* line = reply.dataLine(0);
    // At least 15 characters are needed so that offsets 13 and 14 exist; a negative result from
    // hexByteAt is treated as unreadable and falls through to the no-response failure.
    if (reply.ok() && line && line->size() >= 15) {
        const int code = text::hexByteAt(*line, 13);
        if (code >= 0) {
            std::string head = "最新のORVO-7000のエラー：\r\n";
            // Code 0 is reported as no error; any other code is shown in decimal through
            // std::to_string, followed by the text from ErrorCodeToStr.
            Outcome out = Outcome::Succeeded(code == 0 ? head + "エラーなし"
                                                       : head + "Error:" + std::to_string(code) +
                                                             " " + ErrorCodeToStr(code));
            op.Show(Info(out.message));
            return out;
        }
    }
    Outcome out = Outcome::Failed("エラー取得失敗\r\nError:ORVO-7000からの応答がありません");
    op.Show(Info(out.message));
    return out;
}

}  // namespace lintor
