echo The script for this run:
type SEND.SCR
