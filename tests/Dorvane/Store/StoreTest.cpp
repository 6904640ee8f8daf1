#include "Store/ModelContext.h"
#include "Store/Persistence.h"
#include "Store/Sticky.h"

#include "QtTestApp.h"

TEST(Store, compiles)
{
    auto store = makeContainer(true);
    ASSERT_TRUE(store);
}
