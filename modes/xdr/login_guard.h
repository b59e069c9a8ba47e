#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace modes::xdr {

// Wrong passwords, remembered per address, slow that address's logins down: each verdict, right
// or wrong (or the answer's speed would tell), comes only after a delay that doubles with every
// wrong password beyond the first few, up to kLongestDelayNs. What an address got wrong is
// forgotten by halves, every kHalfLifeNs; a right password forgets it at once. Guessing from one
// address costs hours, not seconds; a user who mistyped waits a second or two.
class LoginGuard {
  public:
    static constexpr int kFreeMistakes = 3;
    static constexpr std::int64_t kFirstDelayNs = 1'000'000'000;
    static constexpr std::int64_t kLongestDelayNs = 30'000'000'000;
    static constexpr std::int64_t kHalfLifeNs = 600'000'000'000;
    // Addresses remembered at most; the longest forgiven go first.
    static constexpr std::size_t kMostAddresses = 4096;

    // How long a verdict on a login from `address` waits now, ns.
    std::int64_t delayNs(const std::string& address, std::int64_t nowNs);
    // A wrong password from `address`: true where this one starts slowing it down.
    bool wrong(const std::string& address, std::int64_t nowNs);
    void right(const std::string& address) { mistakes_.erase(address); }

  private:
    struct Mistakes {
        double count = 0;
        std::int64_t atNs = 0;
    };
    double countAt(Mistakes& m, std::int64_t nowNs) const;
    void forgetOldest(std::int64_t nowNs);

    std::map<std::string, Mistakes> mistakes_;
};

}  // namespace modes::xdr
