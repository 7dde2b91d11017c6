// Placeholder until the filter stage lands: every block passes unchanged.
#include "compressor/filters/block_filters.h"

namespace vrk {

void buildEstimatorTables() {}
void resetFilterState() {}
void analyseAndFilterBlock(uint8_t*, int, FilterCode& code) { code = 0; }
bool unfilterBlock(uint8_t*, int, FilterCode) { return true; }

}  // namespace vrk
