/*
 * Answers whether a domain is a public suffix from a list that is loaded at the first question and
 * kept.
 */
#include "PublicSuffixList.h"

#include <libpsl.h>

#include <memory>

namespace hv {

namespace {

struct PslContextFree {
    void operator()(psl_ctx_t* context) const { psl_free(context); }
};

// Loaded once, read by every thread after.
const psl_ctx_t* publicSuffixes() {
    static const std::unique_ptr<psl_ctx_t, PslContextFree> latest(psl_latest(nullptr));
    // The built-in list is the library's own static data, so it is never freed.
    return latest ? latest.get() : psl_builtin();
}

}  // namespace

bool PublicSuffixList::isPublicSuffix(const std::string& domain) {
    return psl_is_public_suffix2(publicSuffixes(), domain.c_str(), PSL_TYPE_ANY) != 0;
}

}  // namespace hv
