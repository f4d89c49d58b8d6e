// The stack that a report runs on, mapped before the report needs it.
#pragma once

// Grows the stack to what a report may take below the caller's frame, as
// far as the address space and the stack limit let it, so that the report
// never has to grow it later. Call it before whatever the report loads
// can take the room that is left; only the first call maps.
void map_report_stack();
