/*
 * Runs cond_spec's child with one argument, expecting exit status 0.
 */
#include "child.h"

#include <gtest/gtest.h>

TEST(Smoke, CondRuns) {
  ChildResult r = run_child(cond_spec({"x"}));
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.status, 0);
}
