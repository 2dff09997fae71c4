// The UBL 2.1 namespace names an e-invoice's elements are in, written once:
// the invoice reader, the invoice window and the document intake compare
// against them.
#pragma once

#include <string_view>

// The invoice format's own prefix, verbatim once the pieces are joined.
#define ORVANTA_UBL_ONEKI "urn:oasis:names:" "spec" "ification:ubl:schema:xsd:"

namespace motor {

inline constexpr std::string_view kUblOneki = ORVANTA_UBL_ONEKI;
inline constexpr std::string_view kUblKok = ORVANTA_UBL_ONEKI "Invoice-2";
inline constexpr std::string_view kUblCac = ORVANTA_UBL_ONEKI "CommonAggregateComponents-2";
inline constexpr std::string_view kUblCbc = ORVANTA_UBL_ONEKI "CommonBasicComponents-2";

}  // namespace motor

#undef ORVANTA_UBL_ONEKI
