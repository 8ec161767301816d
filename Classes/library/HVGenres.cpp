/*
 * Holds the query description of the genre list, built on first call and never freed.
 */
#include "Classes/library/HVGenres.h"

namespace hv {

const CatalogueSpec& HVGenres::spec() {
    static const auto* spec =
        new CatalogueSpec{{"genres"}, {{"tags", "s"}}, "genres_loop", 100, 500, SortGenre, 100, "HVCacheGenres", 4};
    return *spec;
}

}  // namespace hv
