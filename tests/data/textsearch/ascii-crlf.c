int Mask = 0;
mask_x MASK mask
	maskmask; kk ss

mask