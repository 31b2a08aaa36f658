[Script]
TimeType=9
