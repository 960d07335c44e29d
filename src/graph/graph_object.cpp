/*
 * Names the graph errors and keeps the single current graph object behind GraphLink. GraphLink
 * forwards each member call to that object, or answers NotLoaded when there is none.
 * GraphStartupMessage picks the start-up message for a failure to create the object.
 */
#include "graph/graph_object.h"

namespace lintor {

std::string_view GraphErrorName(GraphError e) {
    switch (e) {
        case GraphError::None:
            return "None";
        case GraphError::NotLoaded:
            return "NotLoaded";
        case GraphError::NotRegistered:
            return "NotRegistered";
        case GraphError::NotFound:
            return "NotFound";
        case GraphError::ServerUnavailable:
            return "ServerUnavailable";
        case GraphError::Other:
            return "Other";
    }
    // Reached only for a value outside the enumerators.
    return "Other";
}

GraphError GraphLink::Create() {
    // The old object is released first, so a failed Create leaves the link empty.
    object_.reset();
    GraphError error = GraphError::None;
    object_ = factory_.Create(error);
    // A factory that returns nothing without setting an error still counts as a failure (Other).
    if (!object_) return error == GraphError::None ? GraphError::Other : error;
    return GraphError::None;
}

GraphError GraphLink::GetStatus(int32_t& status) {
    return object_ ? object_->GetStatus(status) : GraphError::NotLoaded;
}
GraphError GraphLink::SetStatus(int16_t status) {
    return object_ ? object_->SetStatus(status) : GraphError::NotLoaded;
}
GraphError GraphLink::GetCommand(int index, std::string& text) {
    return object_ ? object_->GetCommand(index, text) : GraphError::NotLoaded;
}
GraphError GraphLink::LoadParams() {
    return object_ ? object_->LoadParams() : GraphError::NotLoaded;
}
GraphError GraphLink::ShowGraph() {
    return object_ ? object_->ShowGraph() : GraphError::NotLoaded;
}
GraphError GraphLink::ResetGraph() {
    return object_ ? object_->ResetGraph() : GraphError::NotLoaded;
}
GraphError GraphLink::SetEvent(int eventNo, const std::optional<GraphPlace>& eventList,
                               bool fullStep) {
    return object_ ? object_->SetEvent(eventNo, eventList, fullStep) : GraphError::NotLoaded;
}

std::optional<Message> GraphStartupMessage(GraphError e) {
    switch (e) {
        case GraphError::NotLoaded:
            return Info("グラフ表示プログラム\"ZIVLO.EXE\"のロードができていません。");
        case GraphError::NotRegistered:
            return Info(
                "グラフ表示プログラム\"ZIVLO.EXE\"の登録情報が正しくありません。\r\n"
                "セットアップをやり直すか、マニュアルを参考に\"ZIVLO."
                "EXE\"の登録を行ってください。");
        case GraphError::NotFound:
            return Info(
                "グラフ表示プログラム\"ZIVLO.EXE\"が見つかりません。\r\n"
                "セットアップをやり直すか、\"ZIVLO.EXE\"を所定の位置にコピーしてください。");
        // None, ServerUnavailable and Other have no message, so start-up continues.
        default:
            return std::nullopt;
    }
}

}  // namespace lintor
