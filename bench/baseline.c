/* SPDX-License-Identifier: MIT */
/* The yardstick for format-demo's start-up: the same four lines and the
 * same read, with C's stdio. */

#include <stdio.h>

int main(void)
{
    const float sample = 199.9273F;
    const double widened = (double)sample; /* as printf takes it */
    const int whole = (int)sample;
    const float below_hundred = sample - (float)(whole - whole % 100);
    int ignored = 0;

    printf("%s is a bool value, so is %d\n", "true", 0);
    printf("100 decimal = %d, octal = %o, hex = %x\n", 100, 100, 100);
    printf("A float: %g, scientific notation %g %e fixed notation %f\n", widened, widened, widened,
           widened);
    printf("Formatted to two decimal places %.2f, formatted to %%2.5f %.5f\n", widened,
           (double)below_hundred);
    /* As format-demo's tie does: the lines go out before the read waits. */
    (void)fflush(stdout);
    /* The same formatted read as format-demo's, which reports no range error
     * either. */
    if (scanf("%d", &ignored) != 1) { /* NOLINT(cert-err34-c) */
        ignored = 0;                  /* the value is dropped either way */
    }
    return 0;
}
