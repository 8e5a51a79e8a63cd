// Returns the fixed value 1, which CallsUp adds to AboveValue's 2.
int GroundValue()
{
    return 1;
}
