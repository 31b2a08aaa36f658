[Script]
TimeType=5
BaseTime=3
BonusTime=2
[Game1]
WhitePlayer=USER
BlackPlayer=Quick
