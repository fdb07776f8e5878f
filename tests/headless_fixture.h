// The headless backend typing a key script, for tests that run the platform services.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/keyscript.h"

namespace headless_fixture {

// Every key of a script, in order.
inline std::vector<plat::ScriptKey> keys_of(const plat::KeyScript& script) {
    std::vector<plat::ScriptKey> keys;
    for (auto r = script.reader(); !r.done(); r.pop()) keys.push_back(r.peek());
    return keys;
}

inline std::unique_ptr<plat::Backend> headless(const std::string& script) {
    plat::ScriptError err;
    auto keys = plat::parse_keyscript(script, &err);
    EXPECT_TRUE(keys.has_value()) << err.what << " " << err.token;
    plat::BackendOptions opts;
    opts.name = "headless";
    opts.keys = keys.value_or(std::vector<plat::ScriptKey>{});
    return plat::open_backend(opts);
}

}  // namespace headless_fixture
