#pragma once

#include <array>
#include <nlohmann/json.hpp>
#include <string>
#include <variant>

#include "engine/base/Vec3.h"

namespace tl {

using StringPair = std::array<std::string, 2>;
// What a message carries: nothing, an int, a text, two texts or a point.
using BusData = std::variant<std::monostate, int, std::string, StringPair, Vec3>;

struct BusMessage {
    std::string type;
    const void* sender = nullptr;
    BusData data;
    float delay = 0.0f;

    // The bus does not convert: reading the wrong kind yields the kind's empty value.
    int asInt() const {
        const int* v = std::get_if<int>(&data);
        return v ? *v : 0;
    }
    std::string asString() const {
        const std::string* v = std::get_if<std::string>(&data);
        return v ? *v : std::string();
    }
    bool hasString() const { return std::holds_alternative<std::string>(data); }
    StringPair asPair() const {
        const StringPair* v = std::get_if<StringPair>(&data);
        return v ? *v : StringPair{};
    }
    Vec3 asPoint() const {
        const Vec3* v = std::get_if<Vec3>(&data);
        return v ? *v : Vec3{};
    }
};

nlohmann::json toJson(const BusData& data);

}  // namespace tl
