#include "app/parent/CreditPages.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/SceneObject.h"
#include "engine/ui/TextLabel.h"

namespace tl {

std::optional<CreditsTable> CreditsTable::read(const std::string& file) {
    std::ifstream in(file);
    const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (!j.is_object() || !j.contains("parts") || !j["parts"].is_array()) return std::nullopt;
    CreditsTable t;
    try {
        for (const auto& p : j["parts"])
            t.parts.push_back({p.at("name").get<std::string>(), p.at("copyright").get<std::string>(),
                               p.at("license").get<std::string>(), p.value("notice", std::string())});
        if (j.contains("notices"))
            for (const auto& [key, text] : j["notices"].items()) t.notices[key] = text.get<std::string>();
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
    return t;
}

namespace {
constexpr float kGap = 0.22f;        // between blocks
constexpr float kUnderHead = 0.06f;  // between a heading and its text

float heightOf(const TextLabel* label) {
    if (!label) return 0;
    const auto rect = label->worldRect();
    const float scale = label->object().worldScale().y;
    return rect && scale != 0 ? rect->height() / scale : 0;
}
}  // namespace

void CreditPages::onEnable() {
    if (pages_ == 0) return;
    page_ = 0;
    show();
}

void CreditPages::onFrame() {
    if (pages_ == 0) layOut();
}

void CreditPages::layOut() {
    // Each block is measured with its texts set in the font. A page takes blocks while they fit; a
    // notice that does not fit in the rest of a page starts the next one (its paragraphs then run on
    // over as many pages as it needs), and a block taller than a page has a page to itself.
    std::vector<float> heights;
    for (const Block& b : blocks) {
        const float head = heightOf(b.heading), text = heightOf(b.body);
        heights.push_back(head + (head > 0 && text > 0 ? kUnderHead : 0) + text);
    }
    pageOf_.assign(blocks.size(), 0);
    int page = 0;
    float y = top;
    for (size_t i = 0; i < blocks.size(); ++i) {
        float needed = heights[i];
        if (i == 0 || !blocks[i - 1].joinsNext)
            for (size_t j = i; blocks[j].joinsNext && j + 1 < blocks.size(); ++j)
                needed += kGap + heights[j + 1];
        if (y < top && y - needed < bottom) {
            ++page;
            y = top;
        }
        Block& b = blocks[i];
        pageOf_[i] = page;
        b.object->setLocalPosition({0, y, 0});
        if (b.heading) b.heading->object().setLocalPosition({0, -heightOf(b.heading) / 2, 0});
        if (b.body) b.body->object().setLocalPosition({0, -heights[i] + heightOf(b.body) / 2, 0});
        y -= heights[i] + kGap;
    }
    pages_ = blocks.empty() ? 1 : page + 1;
    page_ = 0;
    show();
}

void CreditPages::turn(int by) {
    if (pages_ == 0) layOut();
    page_ = std::clamp(page_ + by, 0, pages_ - 1);
    show();
}

void CreditPages::show() {
    for (size_t i = 0; i < blocks.size(); ++i) blocks[i].object->setActive(pageOf_[i] == page_);
    if (pageText) pageText->setText(std::to_string(page_ + 1) + "/" + std::to_string(pages_));
    if (previous) previous->setActive(page_ > 0);
    if (next) next->setActive(page_ + 1 < pages_);
}

}  // namespace tl
