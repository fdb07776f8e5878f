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
    auto keys = plat::parse_keyscript(script);
    EXPECT_TRUE(keys) << keys.refusal().what << " " << keys.refusal().token;
    plat::BackendOptions opts;
    opts.name = "headless";
    if (keys) opts.keys = std::move(*keys);
    return plat::open_backend(opts);
}

}  // namespace headless_fixture
