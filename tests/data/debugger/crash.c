/* Jumps into a flash word that holds no instruction the processor knows. */
int main(void)
{
    void (*nowhere)(void) = (void (*)(void))0x3000;
    nowhere();
    return 0;
}
