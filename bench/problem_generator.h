// Being written (branch and bound helper).
