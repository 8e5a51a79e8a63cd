// Returns the fixed value 2, which CallsUp adds to GroundValue's result.
int AboveValue()
{
    return 2;
}
