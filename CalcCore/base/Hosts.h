#pragma once

#include <string_view>

// Every server the system talks to, in one place.
namespace Hosts {

// The public frankfurter service: the European Central Bank's reference rates.
inline constexpr std::string_view frankfurter = "api.frankfurter.dev";
// The content-delivery server that carries the public currency-api data set.
inline constexpr std::string_view currencyAPI = "cdn.jsdelivr.net";
// The maker's server: the signed rates configuration, the latest-version document and the product page.
inline constexpr std::string_view maker = "numbrook.app";

} // namespace Hosts
