﻿mask café
﻿mask
MASK
