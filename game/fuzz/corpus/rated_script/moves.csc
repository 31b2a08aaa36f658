[Script]
TimeType=1
BaseTime=120
BonusTime=0
SuddenDeathMinutes=30
[Game1]
WhitePlayer=Somebody with a very long name indeed
