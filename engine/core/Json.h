#pragma once
// nlohmann::json for every file that reads or writes JSON, with the value type, its parsers and
// its writer compiled once (Json.cpp, debug builds) instead of again in each of those files: there
// that code was a tenth to a third of what such a file cost to compile. Files that only pass
// values around take <nlohmann/json_fwd.hpp>.
#include <nlohmann/json.hpp>

// The three inputs we parse from: a stream, a string and a character range.
#define BP_JSON_INSTANCES(WHAT)                                                                             \
    WHAT class nlohmann::basic_json<>;                                                                      \
    WHAT class nlohmann::detail::serializer<nlohmann::json>;                                                \
    WHAT class nlohmann::detail::json_sax_dom_parser<nlohmann::json>;                                       \
    WHAT class nlohmann::detail::json_sax_dom_callback_parser<nlohmann::json>;                              \
    WHAT class nlohmann::detail::lexer<nlohmann::json, nlohmann::detail::input_stream_adapter>;             \
    WHAT class nlohmann::detail::parser<nlohmann::json, nlohmann::detail::input_stream_adapter>;            \
    WHAT class nlohmann::detail::lexer<nlohmann::json, nlohmann::detail::iterator_input_adapter<const char*>>;  \
    WHAT class nlohmann::detail::parser<nlohmann::json, nlohmann::detail::iterator_input_adapter<const char*>>; \
    WHAT class nlohmann::detail::lexer<nlohmann::json,                                                      \
                                       nlohmann::detail::iterator_input_adapter<std::string::const_iterator>>; \
    WHAT class nlohmann::detail::parser<nlohmann::json,                                                     \
                                        nlohmann::detail::iterator_input_adapter<std::string::const_iterator>>;

// Only where compile time matters more than the code: an optimised build instantiates just
// what it calls (in the page, all of it would add 44 KB of wasm) and may inline it.
#ifndef NDEBUG
BP_JSON_INSTANCES(extern template)
#endif
