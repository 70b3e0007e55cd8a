-- No account here: the first administrator is created at start-up. IsSuper is the fifth column
-- since the login check reads it by position. Password holds the salted-hash form only.
CREATE TABLE E_User (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    UserID TEXT,
    UserName TEXT,
    Password TEXT,
    IsSuper INTEGER DEFAULT 0,
    GroupID INTEGER DEFAULT 0
);
