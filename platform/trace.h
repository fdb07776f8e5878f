// The trace: one JSON object a line, each with an "ev" field, written as the game runs.
#pragma once

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

namespace plat {

class Trace {
  public:
    Trace() = default;
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;
    ~Trace();
    // Start writing to `path`; false when it cannot be created.
    bool open(const std::string& path);
    bool on() const { return f_ != nullptr; }
    // Whether "step" events are wanted.
    bool steps = false;
    void write(const nlohmann::json& event);
    void close();

    // A float as the shortest decimal that reads back as the same float (read as a
    // float, or as a double rounded to a float), as a JSON number (a whole one prints
    // with ".0"); NaN and the infinities print as null.
    static nlohmann::json number(float f);

  private:
    std::FILE* f_ = nullptr;
};

}  // namespace plat
