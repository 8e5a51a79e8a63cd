int GroundValue();
int AboveValue();  // declared by hand: no include shows the call

int CallsUp()
{
    return GroundValue() + AboveValue();
}
